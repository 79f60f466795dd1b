#include "memory/load_memories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "link/messages.h"
#include "memory/field_reader.h"
#include "memory/memory_file.h"

namespace tq27 {
namespace {

constexpr int progress_row = 15;
constexpr int write_pause = 200;

// For the host detail on stderr (Failure keeps any control byte in it as \xHH).
std::string current_folder() {
  char path[4096];
  if (::getcwd(path, sizeof path) == nullptr) return "the current folder";
  return path;
}

// The memory file, open for reading from the front; closed when it goes.
class InputFile {
 public:
  explicit InputFile(const char* name) : name_(name) {
    // Not blocking on open, so that a pipe by this name cannot hang the program; it is
    // refused below like everything else that is not a plain file.
    fd_ = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
      const int error = errno;
      if (error == ENOENT) {
        throw Failure(ErrorCode::file_not_found, Module::memory,
                      "no " + name_ + " in " + current_folder());
      }
      fail(error);
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) fail(errno);
    if (S_ISDIR(status.st_mode)) fail(EISDIR);
    // A device or a pipe could feed the reader without end.
    if (!S_ISREG(status.st_mode)) fail(EINVAL, "it is not a plain file");
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags == -1 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == -1) fail(errno);
  }
  ~InputFile() { close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::size_t read(char* buffer, std::size_t size) {
    while (true) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) fail(errno);
    }
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  // A file that is there but cannot be read ends the run with the file system's message
  // ("Permission denied", ...), the system's reason going to the host detail.
  [[noreturn]] void fail(int error, std::string reason = {}) {
    close();
    if (reason.empty()) reason = std::strerror(error);
    throw Failure(file_system_message(error), Module::memory,
                  "cannot read " + name_ + " in " + current_folder() + ": " + reason);
  }

  std::string name_;
  int fd_ = -1;
};

// Character 18 of a memory answer is its mode digit; "0" (an empty channel) shows
// as three lines, any digit ModeTable does not know leaves the label of the line before.
void carry_mode_label(std::string_view text, std::string& label) {
  const std::string digit = character_at(text, 18);
  if (digit == "0") {
    label = no_mode_label;
  } else if (auto known = ModeTable::label(digit)) {
    label = *known;
  }
}

// The row is written in place and never blanked: a shorter row leaves the tail of the one
// before. Only fixed pieces of the text are shown, so a long field cannot stretch the row.
void show_progress(Console& console, int column, std::string_view title, std::string_view text,
                   std::string_view label) {
  console.locate(progress_row, column);
  console.print(title);
  console.print(characters(text, 5, 6));
  console.print("    ");
  console.print(FrequencyText(text, 10));
  console.print("   ");
  console.print_line(label);
}

struct LoadPass {
  int first_channel;
  int last_channel;
  int column;
  std::string_view title;
};

// Receive data of channels 00-99 (file lines 1-100), then the transmit data of the split
// channels 90-99 (lines 101-110).
constexpr LoadPass load_passes[] = {
    {0, 99, 20, "Memory Channel "},
    {90, 99, 15, "Transmit Memory Channel "},
};

}  // namespace

void load_memories(Console& console, RadioLine& line) {
  RadioLine::Use use = line.open(1);
  RadioLink& link = use.link();
  InputFile file(memory_file_name);
  FieldReader reader([&file](char* buffer, std::size_t size) { return file.read(buffer, size); });
  console.clear();

  std::string mode_label;
  int fields_read = 0;
  for (const LoadPass& pass : load_passes) {
    for (int channel = pass.first_channel; channel <= pass.last_channel; ++channel) {
      const std::optional<std::string> text = reader.next_field();
      if (!text) {
        throw Failure(ErrorCode::input_past_end_of_file, Module::memory,
                      std::string(memory_file_name) + " holds " + std::to_string(fields_read) +
                          " fields; a load needs 110");
      }
      ++fields_read;
      carry_mode_label(*text, mode_label);
      link.send_line(command::memory_write(*text));
      show_progress(console, pass.column, pass.title, *text, mode_label);
      link.settle(write_pause);
    }
  }

  file.close();
  use.close();
  console.locate(18, 15);
  console.print_line("Memories are now loaded into the radio");
  console.tab(17);
  console.print_line("Press Any Key to Continue");
  console.wait_key();
  console.clear();
}

}  // namespace tq27
