#include "memory/memory_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "console/failure.h"
#include "memory/memory_bank.h"

namespace tq27 {

namespace {

void append_line(std::string& bytes, const RadioAnswer& answer) {
  // The answer goes in unchanged: no byte doubled, dropped or translated.
  bytes += '"';
  bytes += answer;
  bytes += "\"\r\n";
}

// The real system calls wherever the caller left a member empty.
struct Calls {
  explicit Calls(const FileSystemCalls& given)
      : make_temporary(given.make_temporary ? given.make_temporary
                                            : [](char* name) { return ::mkstemp(name); }),
        write(given.write ? given.write
                          : [](int fd, const void* bytes, std::size_t count) {
                              return ::write(fd, bytes, count);
                            }),
        flush(given.flush ? given.flush : [](int fd) { return ::fsync(fd); }),
        close(given.close ? given.close : [](int fd) { return ::close(fd); }),
        rename(given.rename ? given.rename
                            : [](const char* from, const char* to) {
                                return std::rename(from, to);
                              }),
        unlink(given.unlink ? given.unlink : [](const char* name) { return ::unlink(name); }) {}

  std::function<int(char*)> make_temporary;
  std::function<ssize_t(int, const void*, std::size_t)> write;
  std::function<int(int)> flush;
  std::function<int(int)> close;
  std::function<int(const char*, const char*)> rename;
  std::function<int(const char*)> unlink;
};

[[noreturn]] void fail(int system_errno, const std::string& step) {
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::current_path(ignored);
  throw Failure(file_system_message(system_errno), Module::memory,
                std::string(memory_file_name) + " in " + folder.string() + ": " + step + ": " +
                    std::strerror(system_errno));
}

// Takes errno before building any text, which could change it.
[[noreturn]] void fail_with_errno(std::string_view step, std::string_view name) {
  const int system_errno = errno;
  fail(system_errno, std::string(step) + " " + std::string(name));
}

// mkstemp makes the file 0600; give it the mode any new file of the operator's would get.
void give_usual_mode(int fd) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, static_cast<mode_t>(0666 & ~mask));
}

// Makes the rename itself durable. A folder that cannot be synced still holds the new file,
// so this is best effort.
void flush_folder() {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  (void)::close(fd);
}

// The file being written: removed again (and closed) unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const Calls& calls)
      : calls_(calls), name_(std::string(memory_file_name) + ".tmp-XXXXXX") {
    fd_ = calls_.make_temporary(name_.data());
    if (fd_ < 0) fail_with_errno("creating", name_);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) (void)calls_.close(fd_);
    if (!renamed_) (void)calls_.unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }

  // A close that fails may have lost written data (some file systems report late), so it
  // counts as a failed save.
  void close() {
    const int fd = std::exchange(fd_, -1);
    if (calls_.close(fd) != 0) fail_with_errno("closing", name_);
  }
  void rename_to(const char* final_name) {
    if (calls_.rename(name_.c_str(), final_name) != 0) {
      fail_with_errno("renaming the new file over", final_name);
    }
    renamed_ = true;
  }

 private:
  const Calls& calls_;
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

std::string memory_file_bytes(const MemoryBank& bank) {
  std::string bytes;
  for (const RadioAnswer& answer : bank.receive_answer) append_line(bytes, answer);
  for (const RadioAnswer& answer : bank.transmit_answer) append_line(bytes, answer);
  return bytes;
}

std::string file_system_message(int system_errno) {
  switch (system_errno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return "Permission denied";
    case EIO:
      return "Device I/O error";
    case EMFILE:
    case ENFILE:
      return "Too many files";
    case ENAMETOOLONG:
      return "Bad file name";
    default:
      return "Path/File access error";
  }
}

void save_memory_file(const MemoryBank& bank, const FileSystemCalls& given) {
  const Calls calls(given);
  const std::string bytes = memory_file_bytes(bank);

  // The new file is written beside the old one and renamed over it, so a save that fails
  // part-way leaves the operator's last file whole.
  TemporaryFile file(calls);
  give_usual_mode(file.fd());
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = calls.write(file.fd(), bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail_with_errno("writing", file.name());
    if (count == 0) fail(ENOSPC, "writing " + file.name());
    written += static_cast<std::size_t>(count);
  }
  if (calls.flush(file.fd()) != 0) fail_with_errno("flushing", file.name());
  file.close();
  file.rename_to(memory_file_name);
  flush_folder();
}

}  // namespace tq27
