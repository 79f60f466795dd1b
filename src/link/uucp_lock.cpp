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
#include <sstream>
#include <string>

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

// When the process started, in seconds since the epoch, from /proc; nullopt when it cannot be
// told (no /proc, the process gone).
std::optional<long long> process_started(pid_t pid) {
  std::FILE* stat_file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (stat_file == nullptr) return std::nullopt;
  char line[1024] = {};
  const bool read = std::fgets(line, sizeof line, stat_file) != nullptr;
  std::fclose(stat_file);
  // The name in parentheses may hold anything; the fields go on after its last ")". The
  // start time, in clock ticks after boot, is the 22nd field, the 20th after the name.
  const char* fields = read ? std::strrchr(line, ')') : nullptr;
  if (fields == nullptr) return std::nullopt;
  std::istringstream after_name(fields + 1);
  std::string skipped;
  for (int field = 3; field < 22 && after_name >> skipped; ++field) {
  }
  unsigned long long ticks = 0;
  if (!(after_name >> ticks)) return std::nullopt;
  std::FILE* system_stat = std::fopen("/proc/stat", "re");
  if (system_stat == nullptr) return std::nullopt;
  long long boot = -1;
  while (std::fgets(line, sizeof line, system_stat) != nullptr) {
    if (std::sscanf(line, "btime %lld", &boot) == 1) break;
  }
  std::fclose(system_stat);
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  if (boot < 0 || ticks_per_second <= 0) return std::nullopt;
  return boot + static_cast<long long>(ticks / static_cast<unsigned long long>(ticks_per_second));
}

// The process that holds the lock at `path`: the one it names, while that runs. Process ids
// come round again (after 32768 processes with Linux's default pid_max), so the lock of a
// program that died without taking it away can name a process started since, which never
// wrote it: a process younger than the lock file is not its holder. (Two seconds allow for
// the boot time's rounding.) When its age cannot be told, the named process holds it.
std::optional<pid_t> live_holder(const std::string& path) {
  const auto pid = read_lock_pid(path);
  if (!pid || !process_alive(*pid)) return std::nullopt;
  struct stat lock_stat {};
  if (::stat(path.c_str(), &lock_stat) != 0) return pid;
  const auto started = process_started(*pid);
  if (started && *started > static_cast<long long>(lock_stat.st_mtime) + 2) return std::nullopt;
  return pid;
}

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
    if (const auto pid = live_holder(folder + "/" + name)) return pid;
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
      if (const auto pid = live_holder(lock)) {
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
