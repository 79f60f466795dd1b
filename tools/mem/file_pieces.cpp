/*
 * Reads a regular file front to back through one 64 kB buffer and lends each filled part to the
 * caller's function, so memory use stays the same for a file of any size. Pieces already handed on
 * are not taken back when a later read fails.
 */
#include "file_pieces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "raw_text.h"

namespace tq27 {

bool read_file_in_pieces(const std::string& path,
                         const std::function<void(std::string_view)>& piece, std::string& error) {
  const auto failed = [&](int number, const char* why = nullptr) {
    error = "cannot read " + printable(path) + ": " + (why ? why : std::strerror(number));
    return false;
  };
  // Not blocking on open, so that a pipe by this name cannot hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return failed(errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int number = errno;
    ::close(fd);
    return failed(number, S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a plain file");
  }
  std::vector<char> buffer(65536);
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int number = errno;
      ::close(fd);
      return failed(number);
    }
    if (got == 0) break;
    // The view points into the buffer, which the next read overwrites, so piece must copy what it
    // keeps.
    piece(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  ::close(fd);
  return true;
}

}  // namespace tq27
