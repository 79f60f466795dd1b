#include "memory/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "base/failure.h"

namespace tq27 {
namespace {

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

// Where the file is, for the host detail: "PVN440.MEM in /home/op/radio".
std::string where(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::error_code ignored;
  return path + " in " + std::filesystem::current_path(ignored).string();
}

[[noreturn]] void fail(int system_errno, const std::string& path, const std::string& step) {
  throw Failure(file_system_message(system_errno), Module::memory,
                where(path) + ": " + step + ": " + std::strerror(system_errno));
}

// The file a write to path lands in: symbolic links followed, each relative one from its own
// folder. A link to nowhere gives the name it points at, which the save then creates.
std::string final_target(const std::string& path) {
  std::string target = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return target;
    std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1,
                     '\0');
    const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length < 0) fail(errno, path, "reading the link " + target);
    link.resize(static_cast<std::size_t>(length));
    if (link.empty() || link.front() == '/') {
      target = link;
    } else {
      const std::size_t slash = target.rfind('/');
      target = slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
    }
  }
  fail(ELOOP, path, "following its links");
}

std::string folder_of(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

// What the new file takes over from the one it replaces.
struct Inherited {
  mode_t mode;
  bool had_file = false;
  uid_t owner = 0;
  gid_t group = 0;
};

Inherited inherit_from(const std::string& path, const std::string& target) {
  Inherited inherited{};
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    if (errno != ENOENT) fail(errno, path, "looking at " + target);
    // A new file gets the mode any new file of the operator's would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    inherited.mode = static_cast<mode_t>(0666 & ~mask);
    return inherited;
  }
  if (S_ISDIR(status.st_mode)) fail(EISDIR, path, "replacing " + target);
  // A rename would replace a write-protected file where writing into it is refused.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    fail(errno, path, "writing into " + target);
  }
  inherited.mode = status.st_mode & 07777;
  inherited.had_file = true;
  inherited.owner = status.st_uid;
  inherited.group = status.st_gid;
  return inherited;
}

// Makes the rename itself durable. A folder that cannot be synced still holds the new file,
// so this is best effort.
void flush_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  (void)::close(fd);
}

// The file being written: removed again (and closed) unless it was renamed into place.
class TemporaryFile {
 public:
  TemporaryFile(const Calls& calls, const std::string& path, const std::string& target)
      : calls_(calls), path_(path), name_(target + ".tmp-XXXXXX") {
    fd_ = calls_.make_temporary(name_.data());
    if (fd_ < 0) fail_here("creating");
  }
  ~TemporaryFile() {
    if (fd_ >= 0) (void)calls_.close(fd_);
    if (!renamed_) (void)calls_.unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void write_all(std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t count = calls_.write(fd_, bytes.data() + written, bytes.size() - written);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) fail_here("writing");
      if (count == 0) fail(ENOSPC, path_, "writing " + name_);
      written += static_cast<std::size_t>(count);
    }
    if (calls_.flush(fd_) != 0) fail_here("flushing");
  }

  // Best effort: a file system without modes or owners (FAT) still takes the save.
  void take_over(const Inherited& inherited) {
    if (inherited.had_file) (void)::fchown(fd_, inherited.owner, inherited.group);
    (void)::fchmod(fd_, inherited.mode);
  }

  // A close that fails may have lost written data (some file systems report late), so it
  // counts as a failed save.
  void close() {
    const int fd = std::exchange(fd_, -1);
    if (calls_.close(fd) != 0) fail_here("closing");
  }

  void rename_to(const std::string& target) {
    if (calls_.rename(name_.c_str(), target.c_str()) != 0) {
      fail(errno, path_, "renaming the new file over " + target);
    }
    renamed_ = true;
  }

 private:
  // Takes errno before building any text, which could change it.
  [[noreturn]] void fail_here(const char* step) {
    const int system_errno = errno;
    fail(system_errno, path_, std::string(step) + " " + name_);
  }

  const Calls& calls_;
  std::string path_;
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

void replace_file(const std::string& path, std::string_view bytes, const FileSystemCalls& given) {
  const Calls calls(given);
  const std::string target = final_target(path);
  const Inherited inherited = inherit_from(path, target);

  TemporaryFile file(calls, path, target);
  file.take_over(inherited);
  file.write_all(bytes);
  file.close();
  file.rename_to(target);
  flush_folder(folder_of(target));
}

}  // namespace tq27
