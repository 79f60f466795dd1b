#pragma once
// Folders, files and child processes for the tests that run the real programs (the
// simulator's tests, the end-to-end tests, the benchmarks).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tq27::testing {

// A fresh folder under /tmp, removed with its contents when the object goes.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "tq27-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// The whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
// Replaces the file with `bytes`.
void write_file(const std::string& path, std::string_view bytes);
// True for anything at the path, a dangling link included.
bool file_exists(const std::string& path);

// One line of a tq27-sim log: its seconds since the start, its kind ("in", "out", an event)
// and its bytes.
struct LoggedChunk {
  double seconds = 0;
  std::string kind;
  std::string bytes;
};
std::vector<LoggedChunk> logged_chunks(std::string_view log_text);
// The bytes of every "in" (received) or "out" (sent) line of a tq27-sim log, joined.
std::string logged_bytes(std::string_view log_text, std::string_view direction);

// The text in single quotes for sh, quotes inside it escaped.
std::string shell_quote(std::string_view text);

// What a shell command prints on its standard output, line by line, without the line ends.
std::vector<std::string> output_lines(const std::string& shell_command);

// A program started with fork and exec; stopped (SIGTERM) and reaped when the object goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  // argv[0] is the program's path or a name looked up in PATH. Its standard output goes to
  // stdout_path, or, when that is empty, into a pipe that read_line() reads; its standard
  // error too when with_stderr. It gets SIGTERM if the test's process dies, so that no helper
  // outlives a crashed test.
  explicit ChildProcess(std::vector<std::string> argv, const std::string& stdout_path = {},
                        bool with_stderr = false);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;

  // The next line of the piped output, without its line end; what there is at its end.
  std::string read_line();
  // Sends the signal and waits: the exit status, 128 + the signal when killed by one. Safe to
  // call twice (the first status stays).
  int stop(int signal = 15);
  // Waits for the program to end by itself; -1 when it had not within the deadline.
  int wait_exit(std::chrono::milliseconds deadline);
  bool running() const { return pid_ > 0; }
  // True once it has ended (it is reaped then, so its number is never signalled again).
  bool has_ended();

 private:
  void reap(int wait_status);

  pid_t pid_ = -1;
  int output_ = -1;
  int status_ = -1;
};

}  // namespace tq27::testing
