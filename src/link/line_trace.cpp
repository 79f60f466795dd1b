#include "link/line_trace.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/failure.h"

namespace tq27 {
namespace {

constexpr std::string_view standard_error = "-";
constexpr mode_t trace_mode = 0644;

std::string reason(int system_errno) { return std::strerror(system_errno); }

// A terminal that the screens are drawn on: what is written there lands in the middle of them.
// /dev/tty is the controlling terminal, whichever device that is.
bool is_the_screens_terminal(int fd) {
  if (::isatty(fd) == 0) return false;
  struct stat trace{};
  if (::fstat(fd, &trace) != 0) return false;
  if (trace.st_rdev == ::makedev(5, 0)) return true;
  for (const int screen : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat shown{};
    if (::isatty(screen) != 0 && ::fstat(screen, &shown) == 0 && shown.st_rdev == trace.st_rdev) {
      return true;
    }
  }
  return false;
}

// Blocks SIGPIPE while it lives, so that a write to a pipe whose reader has gone fails with
// EPIPE instead of ending the program; the signal that write raised is taken back.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~PipeSignalHeld() {
    if (!was_pending_) {
      const timespec now{0, 0};
      while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t before_;
  bool was_pending_ = false;
};

int open_for_appending(const std::string& path, int extra_flags, mode_t mode) {
  int fd;
  do {
    // Non-blocking for the open alone: a pipe with no reader is refused rather than waited on.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                                  extra_flags,
                mode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::unique_ptr<LineTrace> LineTrace::open(const std::string& path, std::uintmax_t bound,
                                           WallClock clock) {
  int fd = STDERR_FILENO;
  if (path == standard_error) {
    if (::fcntl(fd, F_GETFD) < 0) throw TraceUnavailable("standard error is closed");
    if (::isatty(fd) != 0) {
      throw TraceUnavailable(
          "standard error is a terminal, and the trace would write over the screens: give a "
          "file, or send standard error elsewhere (2>FILE; under systemd, the journal)");
    }
  } else {
    if (path.empty()) throw TraceUnavailable("no file named");
    fd = open_for_appending(path, 0, trace_mode);
    if (fd < 0) {
      throw TraceUnavailable("cannot open " + printable_text(path) + ": " + reason(errno));
    }
    if (is_the_screens_terminal(fd)) {
      ::close(fd);
      throw TraceUnavailable(printable_text(path) +
                             " is the screens' terminal; the trace would write over them");
    }
  }
  struct stat status{};
  const bool known = ::fstat(fd, &status) == 0;
  const bool regular = known && S_ISREG(status.st_mode) && path != standard_error;
  const std::uintmax_t size = regular ? static_cast<std::uintmax_t>(status.st_size) : 0;
  std::unique_ptr<LineTrace> trace(new LineTrace(fd, path, regular, size, bound, std::move(clock)));
  trace->guard_pipe_ = !known || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
  return trace;
}

LineTrace::LineTrace(int fd, std::string path, bool movable, std::uintmax_t size,
                     std::uintmax_t bound, WallClock clock)
    : fd_(fd),
      path_(std::move(path)),
      movable_(movable),
      guard_pipe_(false),
      size_(size),
      bound_(bound),
      clock_(std::move(clock)) {}

LineTrace::~LineTrace() {
  write_received();
  if (fd_ >= 0 && path_ != standard_error) ::close(fd_);
}

std::string LineTrace::for_whom(std::string who) {
  if (who != who_) write_received();
  return std::exchange(who_, std::move(who));
}

std::chrono::system_clock::time_point LineTrace::now() const {
  return clock_ ? clock_() : std::chrono::system_clock::now();
}

void LineTrace::sent(std::string_view bytes) {
  write_received();
  if (fd_ < 0 || bytes.empty()) return;
  write(trace_line(now(), who_, TraceDirection::sent, bytes));
}

void LineTrace::received(std::string_view bytes) {
  if (fd_ < 0 || bytes.empty()) return;
  const auto at = now();
  if (reads_ == 0) first_read_ = at;
  last_read_ = at;
  ++reads_;
  received_ += bytes;
  if (bytes.back() == ';') write_received();
}

void LineTrace::write_received() {
  if (reads_ == 0) return;
  using std::chrono::milliseconds;
  const auto over = std::max(std::chrono::duration_cast<milliseconds>(last_read_ - first_read_),
                             milliseconds(0));
  const std::string line =
      trace_line(first_read_, who_, TraceDirection::received, received_, {reads_, over});
  received_.clear();
  reads_ = 0;
  if (fd_ >= 0) write(line);
}

void LineTrace::write(const std::string& line) {
  if (movable_ && size_ > 0 && size_ + line.size() > bound_ && !move_aside()) return;
  if (write_all(line)) size_ += line.size();
}

bool LineTrace::write_all(std::string_view text) {
  std::optional<PipeSignalHeld> held;
  if (guard_pipe_) held.emplace();
  while (!text.empty()) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that takes nothing and names no error is a full disk all the same.
      stop({}, written < 0 ? errno : ENOSPC);
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool LineTrace::move_aside() {
  const std::string older = path_ + ".1";
  if (::rename(path_.c_str(), older.c_str()) != 0) {
    stop("cannot move it to " + printable_text(older) + ": ", errno);
    return false;
  }
  // The new file gets the old one's permissions, which the owner may have set.
  struct stat status{};
  const mode_t mode = ::fstat(fd_, &status) == 0 ? (status.st_mode & 07777) : trace_mode;
  const int fresh = open_for_appending(path_, O_TRUNC, mode);
  if (fresh < 0) {
    stop("cannot open it again: ", errno);
    return false;
  }
  ::fchmod(fresh, mode);
  ::close(fd_);
  fd_ = fresh;
  size_ = 0;
  return true;
}

void LineTrace::stop(const std::string& what, int system_errno) {
  const std::string name =
      path_ == standard_error ? std::string("on standard error") : printable_text(path_);
  stopped_ = "the trace " + name + " stopped: " + what + reason(system_errno);
  if (path_ != standard_error) ::close(fd_);
  fd_ = -1;
  if (on_stop) on_stop(stopped_);
}

}  // namespace tq27
