/*
 * Converts the simulator's channels to and from lines of quoted answers, and moves whole files
 * between disk and memory. Writing and loading share one mapping from line to channel, so they
 * agree on the order. Loading checks and cuts the lines it needs before it stores the first one,
 * which is what leaves the radio untouched by a bad file.
 */
#include "memory_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tq27sim {
namespace {

// Which channel and bank line `index` (from 0) holds.
bool transmit_line(int index) { return index >= channel_count; }
// Index 103 is a transmit line and gives 90 + 103 - 100, channel 93; index 93 is the same
// channel's receive line.
int line_channel(int index) {
  return transmit_line(index) ? first_split_channel + index - channel_count : index;
}

}  // namespace

std::string format_memory_file(const RadioModel& radio) {
  std::string file;
  for (int i = 0; i < memory_file_lines; ++i) {
    file += '"';
    file += radio.memory_answer(transmit_line(i), line_channel(i));
    file += "\"\r\n";
  }
  return file;
}

std::string load_memory_file(std::string_view text, RadioModel& radio) {
  std::vector<std::string> payloads;
  std::size_t at = 0;
  int line_number = 0;
  // Reading stops once enough lines are gathered, so whatever follows them is ignored.
  while (at < text.size() && static_cast<int>(payloads.size()) < memory_file_lines) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    // The carriage return is optional, so a file with bare line feeds loads too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') {
      return "line " + std::to_string(line_number) + " is not a quoted memory answer";
    }
    const std::string_view answer = line.substr(1, line.size() - 2);
    // Skips the two leading letters and keeps at most 22 characters; an answer of two or fewer
    // gives an empty payload.
    payloads.emplace_back(answer.size() > 2 ? answer.substr(2, 22) : std::string_view{});
  }
  if (static_cast<int>(payloads.size()) < memory_file_lines) {
    return "it has " + std::to_string(payloads.size()) + " lines, not " +
           std::to_string(memory_file_lines);
  }
  for (int i = 0; i < memory_file_lines; ++i) {
    radio.store_memory(transmit_line(i), line_channel(i), std::move(payloads[i]));
  }
  return {};
}

std::string read_whole_file(const std::string& path, std::string& into) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  into.clear();
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) into.append(buffer, got);
  // fread returns 0 both at the end and on an error, so the stream is asked which it was before it
  // is closed.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? "read error" : "";
}

std::string write_file_replacing(const std::string& path, std::string_view bytes) {
  // The temporary file sits beside the target because a rename cannot cross file systems; mkstemp
  // writes the chosen name over the X's.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // Kept before the clean-up calls, which may change errno.
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(temporary.c_str());
      return why;
    }
    done += static_cast<std::size_t>(wrote);
  }
  ::fchmod(fd, 0644);
  // The rename happens only after a successful close, so a failure up to here leaves the old file
  // in place.
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temporary.c_str());
    return why;
  }
  return {};
}

}  // namespace tq27sim
