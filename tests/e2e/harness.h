#pragma once
// End-to-end harness: the real tq27 inside a real terminal emulator (tmux, 80x25 by default)
// against the real tq27-sim on a pseudo-terminal. Every wait has a deadline; nothing sleeps a
// fixed time.

#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/process.h"

namespace tq27::e2e {

using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds default_deadline = 15s;

// recv that goes on after a signal: the test's children (tmux, the programs it starts) come and
// go all the time, and a client thread must not take a signal for the server's silence.
inline ssize_t receive_some(int fd, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, size, 0);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Asks done() every 20 ms until it is true (true) or the deadline has passed (false).
template <typename Predicate>
bool wait_until(std::chrono::milliseconds deadline, Predicate done) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (true) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// A TCP port on 127.0.0.1 that nothing listens on now and that no other test is given while
// this test process runs.
int free_local_port();
// A socket listening on 127.0.0.1:port, as another program holding the port would; -1 when it
// cannot be had. The caller closes it.
int listen_on_local_port(int port);
// A connection to 127.0.0.1:port, its descriptor; -1 when nothing takes it.
int connect_local(int port);

// Runs a shell command and returns what it printed on stdout.
std::string run_capture(const std::string& command);

using testing::file_exists;
using testing::shell_quote;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// tq27-sim on a pseudo-terminal reached through link_path(), logging every byte it receives.
class Simulator {
 public:
  // extra_args: e.g. {"--model", "r5000"}, {"--silent"}, {"--memory", file}.
  explicit Simulator(std::vector<std::string> extra_args = {});
  ~Simulator();  // stops it
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  const std::string& link_path() const { return link_path_; }
  const std::string& log_path() const { return log_path_; }
  const TempDir& dir() const { return dir_; }
  // Every byte the program sent so far, in order.
  std::string received() const;
  // Waits until what was received contains `bytes` (from `from` on); true when it did.
  bool wait_received(std::string_view bytes, std::chrono::milliseconds deadline = default_deadline,
                     std::size_t from = 0) const;
  // Waits until the line has been quiet for `quiet`: nothing received, no answer begun (an
  // answer's last byte leaves at most about 90 ms after it began).
  bool wait_quiet(std::chrono::milliseconds quiet = 300ms,
                  std::chrono::milliseconds deadline = default_deadline) const;
  // SIGTERM and wait; the exit status. Safe to call twice.
  int stop();

 private:
  TempDir dir_{"tq27-e2e"};
  std::string link_path_;
  std::string log_path_;
  testing::ChildProcess process_;
};

// A radio on another computer, as owners set it up: Debian's ser2net on 127.0.0.1 serves the
// simulator's pty at 4800n82 on a free TCP port (its own YAML file, in the foreground), and
// socat makes the operator's pseudo-terminal, connected to that port, at link_path(). Both
// stop with the object, and die with the test's process if it dies first.
class NetworkBridge {
 public:
  // ser2net's own default holds the radio's bytes back while more keep coming (its chardelay,
  // up to 20 ms); the recipe in the README turns that off.
  enum class CharDelay { off, ser2net_default };
  explicit NetworkBridge(const Simulator& sim, CharDelay char_delay = CharDelay::off);
  ~NetworkBridge();  // stops both
  NetworkBridge(const NetworkBridge&) = delete;
  NetworkBridge& operator=(const NetworkBridge&) = delete;

  const std::string& link_path() const { return link_path_; }
  int port() const { return port_; }
  // What ser2net and socat logged, for a failure's trace.
  std::string logs() const;
  void stop();

 private:
  TempDir dir_;
  std::string link_path_;
  int port_ = 0;
  testing::ChildProcess ser2net_;
  testing::ChildProcess socat_;
};

struct SessionOptions {
  int columns = 80;
  int rows = 25;
  std::map<std::string, std::string> env;  // added to the program's environment
  std::string workdir;                     // the program's current folder; a fresh one if empty
};

// A command running in tmux. Rows and columns count from 1; texts are UTF-8 as shown.
class TerminalSession {
 public:
  TerminalSession(const std::string& command, SessionOptions options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Literal text, as typed.
  void type(std::string_view text);
  // tmux key names: "Enter", "F1", "M-d", "Up", "Down", "C-c", "Escape", "BSpace".
  void key(std::string_view tmux_key);
  // Raw bytes into the terminal's input, as a terminal would send them.
  void send_bytes(std::string_view bytes);

  std::vector<std::string> screen() const;  // every row, trailing blanks dropped
  std::string row(int r) const;            // one row, trailing blanks dropped
  std::string screen_text() const;          // rows joined with '\n'
  // Characters [column, column+width) of row r, as shown (UTF-8, padded with blanks).
  std::string cells(int r, int column, int width) const;
  std::pair<int, int> cursor() const;  // (row, column)
  // The window title the program set, as tmux keeps it for the pane.
  std::string title() const;

  bool wait_for(std::string_view text, std::chrono::milliseconds deadline = default_deadline) const;
  bool wait_for_row(int r, std::string_view text,
                    std::chrono::milliseconds deadline = default_deadline) const;
  // Waits until row r, trailing blanks dropped, is exactly `text`.
  bool wait_row(int r, std::string_view text,
                std::chrono::milliseconds deadline = default_deadline) const;
  // Waits until `text` is no longer anywhere on the screen.
  bool wait_gone(std::string_view text, std::chrono::milliseconds deadline = default_deadline) const;
  // The command's exit status once it has ended; nullopt when it did not end in time.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline = default_deadline) const;
  bool has_exited() const;
  // Types `text` again and again until the command ends: for the report's closing prompt,
  // which drops the keys typed during its short pause.
  std::optional<int> type_until_exit(std::string_view text,
                                     std::chrono::milliseconds deadline = default_deadline);
  // The process id of the command (tq27), for sending it signals.
  pid_t pid() const;
  void resize(int columns, int rows);
  // Appends every byte the program writes to the terminal to `path`; an empty path stops.
  void pipe_output(const std::string& path);

  const std::string& workdir() const { return workdir_; }

 private:
  std::string tmux(const std::string& arguments) const;

  TempDir dir_{"tq27-e2e"};
  std::string socket_;
  std::string workdir_;
  std::string status_file_;
};

// tq27 against a simulator: TQ27_COM1 points at the simulator's pty.
std::string program_command();
SessionOptions program_options(const Simulator& sim, SessionOptions options = {});
// tq27 with TQ27_COM1 at the operator's end of a network bridge.
SessionOptions program_options(const NetworkBridge& bridge, SessionOptions options = {});

// At the main menu: Alt X; true when the program ended with exit status 0.
bool end_program_at_menu(TerminalSession& session);
// From the main menu: Alt M, the read-out to its pages, Alt S, and Alt X back to the menu;
// false (with a trace on stderr) when the pages did not show.
bool read_out_and_save(TerminalSession& session);

// Answers the port question with "1", passes the greeting and waits for the main menu.
// Returns false (with a trace on stderr) when a step's text did not show.
bool start_program_at_menu(TerminalSession& session);

// A command run to its end outside the terminal (tq27-mem), with what it wrote.
struct CommandResult {
  int status = -1;  // the exit status; 128 + the signal when one ended it
  std::string out;
  std::string err;
};
CommandResult run_command(const std::vector<std::string>& argv, const std::string& workdir);

// The tq27-mem program under test.
std::string memory_tool_binary();

// Parses a simulator log: the concatenated bytes of its `in` lines.
std::string received_from_log(std::string_view log_text);

}  // namespace tq27::e2e
