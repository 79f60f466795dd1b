#include "memory/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <utility>

#include "base/failure.h"
#include "memory/plain_file.h"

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
        unlink(given.unlink ? given.unlink : [](const char* name) { return ::unlink(name); }),
        link(given.link ? given.link
                        : [](const char* existing, const char* new_name) {
                            return ::link(existing, new_name);
                          }) {}

  std::function<int(char*)> make_temporary;
  std::function<ssize_t(int, const void*, std::size_t)> write;
  std::function<int(int)> flush;
  std::function<int(int)> close;
  std::function<int(const char*, const char*)> rename;
  std::function<int(const char*)> unlink;
  std::function<int(const char*, const char*)> link;
};

[[noreturn]] void fail(int system_errno, const std::string& path, const std::string& step) {
  throw Failure(file_system_message(system_errno), Module::memory,
                file_location(path) + ": " + step + ": " + std::strerror(system_errno));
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

std::string name_of(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

// "<file>.tmp-<pid>-": the front of every temporary name this process gives a file's
// replacement or its backup; mkstemp or temporary_name adds six letters and digits.
std::string temporary_front(const std::string& file) {
  return file + ".tmp-" + std::to_string(::getpid()) + "-";
}
constexpr std::size_t temporary_tail = 6;

// The pid of a temporary name of file's ("<file>.tmp-<pid>-XXXXXX"), or 0 for any other name.
pid_t temporary_owner(std::string_view name, std::string_view file) {
  const std::string_view front = ".tmp-";
  if (!name.starts_with(file) || name.substr(file.size()).substr(0, front.size()) != front) {
    return 0;
  }
  name.remove_prefix(file.size() + front.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || name[0] == '0' ||
      name.size() != dash + 1 + temporary_tail) {
    return 0;
  }
  pid_t pid = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  for (const char c : name.substr(dash + 1)) {
    const bool alphanumeric =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alphanumeric) return 0;
  }
  return pid;
}

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Temporary files of target and of its backup that a killed save left behind: a plain file
// whose process has gone. A live process's (another user's too: kill says EPERM) stays.
void remove_stale_temporaries(const Calls& calls, const std::string& target,
                              const std::string& backup) {
  const std::string folder = folder_of(target);
  const std::string names[] = {name_of(target), name_of(backup)};
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    for (const std::string& file : names) {
      const pid_t pid = temporary_owner(name, file);
      std::error_code ignored;
      if (pid > 0 && entry->is_regular_file(ignored) && !entry->is_symlink(ignored) &&
          process_gone(pid)) {
        (void)calls.unlink((folder + "/" + name).c_str());
      }
    }
  }
}

// A fresh temporary name for a hard link, which mkstemp cannot make.
std::string temporary_name(const std::string& file) {
  static constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string name = temporary_front(file);
  for (std::size_t i = 0; i < temporary_tail; ++i) name += letters[pick(random)];
  return name;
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
      : calls_(calls), path_(path), name_(temporary_front(target) + "XXXXXX") {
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

  // Best effort: a file system without modes or owners (FAT) still takes the save. fchown's
  // result is tested, not cast away: with _FORTIFY_SOURCE (the package's build) GCC warns of
  // a (void) cast on it.
  void take_over(const Inherited& inherited) {
    if (inherited.had_file && ::fchown(fd_, inherited.owner, inherited.group) != 0) {
      // no owners here: the save goes on
    }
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

// A file system without hard links (FAT, some network file systems) gets a copy instead.
void copy_to_backup(const Calls& calls, const std::string& path, const std::string& target,
                    const std::string& backup, const Inherited& inherited) {
  TemporaryFile copy(calls, path, backup);
  copy.take_over(inherited);
  copy.write_all(plain_file_bytes(target));
  copy.close();
  copy.rename_to(backup);
}

// The old file becomes the backup: a second name for the same file (so its mode and owner
// too), given under a temporary name and renamed over the old backup in one step.
void keep_backup(const Calls& calls, const std::string& path, const std::string& target,
                 const Inherited& inherited) {
  const std::string backup = backup_name_for(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string linked = temporary_name(backup);
    if (calls.link(target.c_str(), linked.c_str()) != 0) {
      const int system_errno = errno;
      if (system_errno == EEXIST) continue;
      if (system_errno == EPERM || system_errno == EOPNOTSUPP || system_errno == EMLINK) {
        copy_to_backup(calls, path, target, backup, inherited);
        return;
      }
      fail(system_errno, path, "linking " + target + " to " + linked);
    }
    if (calls.rename(linked.c_str(), backup.c_str()) != 0) {
      const int system_errno = errno;
      (void)calls.unlink(linked.c_str());
      fail(system_errno, path, "renaming the backup over " + backup);
    }
    return;
  }
  fail(EEXIST, path, "naming the backup of " + target);
}

// A backup holding something, which the old file holding nothing would replace. A file that
// cannot be read is taken to hold something: nothing is given up on a guess.
bool keeps_old_backup(const std::string& target, const WorthKeeping& worth_keeping) {
  if (!worth_keeping) return false;
  const auto holds_something = [&worth_keeping](const std::string& file) {
    try {
      return worth_keeping(plain_file_bytes(file));
    } catch (const Failure&) {
      return true;
    }
  };
  const std::string backup = backup_name_for(target);
  struct stat status {};
  if (::stat(backup.c_str(), &status) != 0) return false;
  return !holds_something(target) && holds_something(backup);
}

}  // namespace

std::string backup_name_for(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot that opens the name (".radio") begins no extension.
  if (dot == std::string::npos || dot <= name_start) return path + ".BAK";
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (extension == "BAK") return path + ".BAK";
  return path.substr(0, dot) + ".BAK";
}

void replace_file(const std::string& path, std::string_view bytes, const FileSystemCalls& given,
                  Backup backup, const WorthKeeping& worth_keeping) {
  const Calls calls(given);
  const std::string target = final_target(path);
  const Inherited inherited = inherit_from(path, target);
  remove_stale_temporaries(calls, target, backup_name_for(target));

  TemporaryFile file(calls, path, target);
  file.take_over(inherited);
  file.write_all(bytes);
  file.close();
  // Only once the new file is whole, so that a save that fails leaves the old backup too.
  if (backup == Backup::keep && inherited.had_file && !keeps_old_backup(target, worth_keeping)) {
    keep_backup(calls, path, target, inherited);
  }
  file.rename_to(target);
  flush_folder(folder_of(target));
}

}  // namespace tq27
