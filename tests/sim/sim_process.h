#pragma once
// Runs the built tq27-sim as the program would meet it: over its pseudo-terminal.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"

namespace tq27sim::testing {

using namespace std::chrono_literals;

using tq27::testing::logged_bytes;
using tq27::testing::read_file;
using tq27::testing::TempDir;
using tq27::testing::write_file;

class SimProcess {
 public:
  // Starts tq27-sim with `args` and waits for it to print its pty's path.
  explicit SimProcess(std::vector<std::string> args = {});
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  const std::string& pty_path() const { return pty_path_; }
  // The signal (SIGTERM unless told) and wait: the exit status (128 + signal when killed).
  // Safe to call twice.
  int stop(int signal = SIGTERM) { return process_.stop(signal); }
  // Waits for the process to end by itself; -1 when it did not within the deadline.
  int wait_exit(std::chrono::milliseconds deadline) { return process_.wait_exit(deadline); }

 private:
  tq27::testing::ChildProcess process_;
  std::string pty_path_;
};

// The program's side: the pty slave opened raw, as the serial port would be.
class Port {
 public:
  explicit Port(const std::string& path);
  ~Port();
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  void write(std::string_view bytes);
  // Reads until `count` bytes came or the deadline passed; what came.
  std::string read(std::size_t count, std::chrono::milliseconds deadline = 2s);
  // Reads until the text ends with `ending` or the deadline passed.
  std::string read_until(std::string_view ending, std::chrono::milliseconds deadline = 2s);
  // Everything that arrives within `quiet` of silence.
  std::string drain(std::chrono::milliseconds quiet = 300ms);
  // Time from the last write to the arrival of each byte read since, in order.
  const std::vector<std::chrono::microseconds>& arrivals() const { return arrivals_; }

 private:
  bool read_some(std::string& into, std::chrono::steady_clock::time_point until);

  int fd_ = -1;
  std::chrono::steady_clock::time_point written_{};
  std::vector<std::chrono::microseconds> arrivals_;
};

}  // namespace tq27sim::testing
