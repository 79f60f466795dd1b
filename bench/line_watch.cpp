#include "line_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "support/process.h"

namespace tq27::bench {

using Clock = std::chrono::steady_clock;

LineWatch::LineWatch(std::string log_path) : log_path_(std::move(log_path)) {
  watch_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_fd_ >= 0) ::inotify_add_watch(watch_fd_, log_path_.c_str(), IN_MODIFY);
}

LineWatch::~LineWatch() {
  if (watch_fd_ >= 0) ::close(watch_fd_);
}

std::size_t LineWatch::mark() const {
  struct stat status {};
  return ::stat(log_path_.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

bool LineWatch::holds(std::size_t from, const std::string& command,
                      const std::string& other) const {
  std::ifstream log(log_path_, std::ios::binary);
  log.seekg(static_cast<std::streamoff>(from));
  const std::string tail((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // A chunk ends at a line's end; a line half written is left for the next look.
  const std::string received = testing::logged_bytes(tail.substr(0, tail.rfind('\n') + 1), "in");
  return received.find(command) != std::string::npos ||
         (!other.empty() && received.find(other) != std::string::npos);
}

std::optional<Clock::time_point> LineWatch::wait_for(std::size_t from, const std::string& command,
                                                     const std::string& other_command,
                                                     std::chrono::milliseconds deadline) const {
  const auto end = Clock::now() + deadline;
  while (true) {
    // Drain the changes first, so that a change after the look below wakes the poll.
    char events[4096];
    while (watch_fd_ >= 0 && ::read(watch_fd_, events, sizeof events) > 0) {
    }
    if (holds(from, command, other_command)) return Clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd change{watch_fd_, POLLIN, 0};
    // Without inotify, a look every millisecond.
    if (watch_fd_ < 0) {
      ::poll(nullptr, 0, 1);
    } else {
      ::poll(&change, 1, static_cast<int>(left.count()));
    }
  }
}

}  // namespace tq27::bench
