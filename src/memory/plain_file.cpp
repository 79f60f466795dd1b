#include "memory/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/failure.h"

namespace tq27 {

std::string file_location(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::error_code ignored;
  return path + " in " + std::filesystem::current_path(ignored).string();
}

PlainFile::PlainFile(const std::string& path) : path_(path) {
  // Not blocking on open, so that a pipe by this name cannot hang the program; it is refused
  // below like everything else that is not a plain file.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) fail(errno);
  struct stat status {};
  if (::fstat(fd_, &status) != 0) fail(errno);
  if (S_ISDIR(status.st_mode)) fail(EISDIR, "it is a folder");
  if (!S_ISREG(status.st_mode)) fail(EINVAL, "it is not a plain file");
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags == -1 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == -1) fail(errno);
}

PlainFile::~PlainFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t PlainFile::read(char* buffer, std::size_t size) {
  while (true) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) fail(errno);
  }
}

void PlainFile::fail(int error, const char* reason) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const std::string detail =
      "cannot read " + file_location(path_) + ": " + (reason ? reason : std::strerror(error));
  if (error == ENOENT) throw Failure(ErrorCode::file_not_found, Module::memory, detail);
  throw Failure(file_system_message(error), Module::memory, detail);
}

std::string plain_file_bytes(const std::string& path) {
  PlainFile file(path);
  std::string bytes;
  char buffer[65536];
  while (const std::size_t got = file.read(buffer, sizeof buffer)) bytes.append(buffer, got);
  return bytes;
}

}  // namespace tq27
