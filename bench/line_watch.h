#pragma once
// When a command reached the radio's line, as the bench sees it: the moment the simulator's
// byte log, which it writes and flushes as each chunk comes in, first holds the command.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace tq27::bench {

class LineWatch {
 public:
  explicit LineWatch(std::string log_path);
  ~LineWatch();
  LineWatch(const LineWatch&) = delete;
  LineWatch& operator=(const LineWatch&) = delete;

  // The log's size now: what comes after it is new.
  std::size_t mark() const;
  // Waits (on the log's changes, at most `deadline`) until the bytes received since `from`
  // hold one of `commands`; when it first saw them, nullopt when they did not come.
  std::optional<std::chrono::steady_clock::time_point> wait_for(
      std::size_t from, const std::string& command, const std::string& other_command,
      std::chrono::milliseconds deadline) const;

 private:
  bool holds(std::size_t from, const std::string& command, const std::string& other) const;

  std::string log_path_;
  int watch_fd_ = -1;
};

}  // namespace tq27::bench
