#include "link/uucp_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "link/serial_port.h"

namespace tq27 {
namespace {

// The process id written in a lock file: ASCII (the usual ten characters), or the four bytes
// of a binary int that some old programs wrote. Nothing for anything else.
std::optional<pid_t> read_lock_pid(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  char text[32] = {};
  ssize_t got;
  do {
    got = ::read(fd, text, sizeof text - 1);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got == static_cast<ssize_t>(sizeof(int))) {
    int binary = 0;
    std::memcpy(&binary, text, sizeof binary);
    if (binary > 0 && std::memchr(text, '\n', sizeof(int)) == nullptr) return binary;
  }
  if (got <= 0) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long pid = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || pid <= 0 || pid > INT_MAX) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// A lock is live while its process runs (our own included: the port is open already);
// EPERM means it runs under another user.
bool process_alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

PortError busy_error(pid_t pid, const std::string& lock_path) {
  return PortError(PortError::Kind::busy,
                   "in use by another program (process " + std::to_string(pid) + ", lock file " +
                       lock_path + ")",
                   EBUSY);
}

// A temporary file holding our process id, beside the lock; empty when none can be made.
std::string write_own_pid(const std::string& folder) {
  std::string name = folder + "/LTMP.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
  const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
  ::fchmod(fd, 0644);
  ::close(fd);
  if (!written) {
    ::unlink(name.c_str());
    return {};
  }
  return name;
}

}  // namespace

std::vector<std::string> default_lock_folders() { return {"/run/lock", "/var/lock"}; }

std::string lock_file_name(const std::string& device_path) {
  std::string real = device_path;
  if (char* resolved = ::realpath(device_path.c_str(), nullptr)) {
    real = resolved;
    std::free(resolved);
  }
  if (real.rfind("/dev/", 0) == 0) {
    real.erase(0, 5);
  } else if (const auto slash = real.rfind('/'); slash != std::string::npos) {
    real.erase(0, slash + 1);
  }
  for (char& c : real) {
    if (c == '/') c = '_';
  }
  return "LCK.." + real;
}

std::optional<pid_t> lock_holder(const std::string& device_path,
                                 const std::vector<std::string>& folders) {
  const std::string name = lock_file_name(device_path);
  for (const auto& folder : folders) {
    const auto pid = read_lock_pid(folder + "/" + name);
    if (pid && process_alive(*pid)) return pid;
  }
  return std::nullopt;
}

UucpLock::UucpLock(const std::string& device_path, const std::vector<std::string>& folders) {
  const std::string name = lock_file_name(device_path);
  for (const auto& folder : folders) {
    const std::string temporary = write_own_pid(folder);
    if (temporary.empty()) continue;  // no such folder, or not ours to write in
    const std::string lock = folder + "/" + name;
    // link() makes the lock whole or not at all, even over NFS; a stale one gets one retry.
    bool taken = ::link(temporary.c_str(), lock.c_str()) == 0;
    if (!taken && errno == EEXIST) {
      const auto pid = read_lock_pid(lock);
      if (pid && process_alive(*pid)) {
        ::unlink(temporary.c_str());
        throw busy_error(*pid, lock);
      }
      ::unlink(lock.c_str());
      taken = ::link(temporary.c_str(), lock.c_str()) == 0;
    }
    ::unlink(temporary.c_str());
    if (taken) {
      path_ = lock;
      return;
    }
  }
}

UucpLock::~UucpLock() {
  if (path_.empty()) return;
  // Only our own lock goes: a lock that another process has taken over stays.
  const auto pid = read_lock_pid(path_);
  if (pid && *pid == ::getpid()) ::unlink(path_.c_str());
}

}  // namespace tq27
