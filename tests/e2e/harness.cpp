/*
 * Drives real programs from the outside and reads what they do through files, sockets and tmux. A
 * Simulator owns the radio's link and a log that the waits read again at each look; a
 * NetworkBridge can put a TCP stretch between that link and the program. program_options hands one
 * of the two links to a TerminalSession, which runs the program in a tmux server of its own, so
 * the simulator comes first, then the bridge, then the session. Screen rows and columns count from
 * 1. Failures to start throw; waits report a missed deadline in their return value.
 */
#include "e2e/harness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tq27::e2e {
namespace {

// Characters of a UTF-8 row, one code point each.
std::vector<std::string> code_points(std::string_view text) {
  // The lead byte alone decides the length: 0xE2 takes three bytes, 0x41 one. A stray continuation
  // byte counts as a point of its own, and a sequence cut off at the end yields what is left of
  // it, since substr stops at the end of the text.
  std::vector<std::string> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    points.emplace_back(text.substr(i, length));
    i += length;
  }
  return points;
}

// Together with the process id this gives each session its own tmux socket name, also when
// sessions are made from several threads.
std::atomic<int> session_counter{0};

sockaddr_in loopback_address(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

}  // namespace

// Returns a listening descriptor that the caller must close, or -1 when the port cannot be had.
// SO_REUSEADDR is not set, so a port can also be refused while old connections on it linger in
// TIME_WAIT.
int listen_on_local_port(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address = loopback_address(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Ports are handed out below the kernel's range for outgoing connections (32768 on), so no
// client's own end can take one between our look and the program's listen; and each is held
// by a lock on a file for the life of this test process, so tests running beside it in other
// processes never get the same one. The kernel drops the locks when the process ends.
int free_local_port() {
  // The ports run from 20000 to 20000 + 11999 = 31999.
  constexpr int first = 20000;
  constexpr int count = 12000;
  static std::mutex lock;
  static std::vector<int> held;  // the lock files' descriptors, kept open on purpose
  const std::lock_guard<std::mutex> guard(lock);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("tq27-test-ports-" + std::to_string(::getuid()));
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  static int next = static_cast<int>(::getpid() * 7919 % count);
  for (int tries = 0; tries < count; ++tries) {
    const int port = first + next;
    // Moves on before the port is tried, so the next call starts after this one whether it was
    // taken or not; offset 11999 wraps to 0.
    next = (next + 1) % count;
    const std::string path = (dir / std::to_string(port)).string();
    // O_CLOEXEC keeps the descriptor out of the programs the tests start: a lock belongs to the
    // open file, so a child that inherited it would hold the port after this process had ended.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    // Each open gets its own lock, so this also refuses a port handed out earlier in this same
    // process once the offsets have wrapped round. LOCK_NB turns a held lock into a skip instead
    // of a wait.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    // The locks bind only those who take them; listening for a moment finds ports that other
    // programs use. The probe is closed again so that the caller's program can listen there.
    const int probe = listen_on_local_port(port);
    if (probe < 0) {
      ::close(fd);
      continue;
    }
    ::close(probe);
    held.push_back(fd);
    return port;
  }
  // Every port of the range was tried and none could be locked and listened on.
  return 0;
}

// Returns a connected blocking descriptor that the caller must close, or -1.
int connect_local(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address = loopback_address(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

namespace {

// Makes a real connection and drops it at once, so the server sees a client come and go.
bool accepts_connections(int port) {
  const int fd = connect_local(port);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

}  // namespace

// Runs the command through the shell and returns its stdout. The exit status is dropped, and a
// command that could not be started looks like one that printed nothing; stderr is included only
// if the command redirects it.
std::string run_capture(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

std::string received_from_log(std::string_view log_text) {
  return testing::logged_bytes(log_text, "in");
}

Simulator::Simulator(std::vector<std::string> extra_args)
    : link_path_(dir_.file("radio")), log_path_(dir_.file("sim.log")) {
  std::vector<std::string> args = {TQ27_SIM_BINARY, "--link", link_path_, "--log", log_path_};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  process_ = testing::ChildProcess(std::move(args), dir_.file("sim.out"));
  // The link's appearance is the sign that the simulator is up. When the wait fails, the process
  // is stopped here because a constructor that throws never gets its own destructor run.
  if (!wait_until(10s, [&] { return file_exists(link_path_); })) {
    stop();
    throw std::runtime_error("tq27-sim did not create " + link_path_);
  }
}

Simulator::~Simulator() { stop(); }

int Simulator::stop() { return process_.stop(); }

std::string Simulator::received() const { return received_from_log(read_file(log_path_)); }

// `from` is an offset into received(): taken as received().size() before an action, it keeps an
// earlier identical command from counting. With 120 bytes received so far, the search starts at
// byte 120.
bool Simulator::wait_received(std::string_view bytes, std::chrono::milliseconds deadline,
                              std::size_t from) const {
  return wait_until(deadline, [&] {
    const std::string got = received();
    return got.size() >= from && got.find(bytes, from) != std::string::npos;
  });
}

// Watches the size of the whole log, not only the received bytes, so any new entry starts the
// quiet time again. It counts from the call at the earliest: with a quiet of 500 ms and an entry
// seen at 300 ms, the answer comes at about 800 ms, and a deadline shorter than the quiet time
// cannot succeed.
bool Simulator::wait_quiet(std::chrono::milliseconds quiet,
                           std::chrono::milliseconds deadline) const {
  auto size = read_file(log_path_).size();
  auto since = std::chrono::steady_clock::now();
  return wait_until(deadline, [&] {
    const auto now_size = read_file(log_path_).size();
    const auto now = std::chrono::steady_clock::now();
    if (now_size != size) {
      size = now_size;
      since = now;
    }
    return now - since >= quiet;
  });
}

TerminalSession::TerminalSession(const std::string& command, SessionOptions options) {
  socket_ = "tq27-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(session_counter++);
  workdir_ = options.workdir.empty() ? dir_.file("work") : options.workdir;
  std::filesystem::create_directories(workdir_);
  // Written only after the command has ended, so its presence marks the end. If the cd into the
  // work folder fails, that status lands here instead.
  status_file_ = dir_.file("exit-status");

  const std::string config = dir_.file("tmux.conf");
  // Without the status line the program has every row, so row numbers are the program's own. An
  // escape-time of 0 makes tmux pass an Escape on at once instead of waiting to see whether it
  // begins a longer key.
  write_file(config,
             "set -g status off\n"
             "set -g remain-on-exit on\n"
             "set -g history-limit 0\n"
             "set -g escape-time 0\n");

  std::string env = "env LANG=C.UTF-8 LC_ALL=C.UTF-8";
  for (const auto& [name, value] : options.env) env += " " + shell_quote(name + "=" + value);
  // The exit status goes to a file; the pane stays a while so that what the program wrote
  // last (its line on stderr) can still be read.
  const std::string inner = "cd " + shell_quote(workdir_) + " && " + env + " " + command +
                            "; echo $? > " + shell_quote(status_file_) + "; sleep 3";
  // The inner command is quoted twice because two shells unwrap it before the last one runs it:
  // the one of std::system, then the one tmux starts. The session is detached, so its size comes
  // from -x and -y and not from a terminal.
  const std::string start = "LANG=C.UTF-8 tmux -u -L " + socket_ + " -f " + shell_quote(config) +
                            " new-session -d -s main -x " + std::to_string(options.columns) +
                            " -y " + std::to_string(options.rows) + " " +
                            shell_quote("sh -c " + shell_quote(inner));
  if (std::system(start.c_str()) != 0) throw std::runtime_error("tmux did not start");
}

// The socket is this session's alone, so killing its server ends no other session.
TerminalSession::~TerminalSession() {
  const std::string stop = "tmux -L " + socket_ + " kill-server >/dev/null 2>&1";
  [[maybe_unused]] const int ignored = std::system(stop.c_str());
}

// Errors are discarded, so once the server has gone every query gives an empty string and the
// methods built on it see an empty screen.
std::string TerminalSession::tmux(const std::string& arguments) const {
  return run_capture("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
}

std::string TerminalSession::title() const {
  std::string text = tmux("display-message -p -t main '#{pane_title}'");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// With -l the text goes in as characters: "Enter" types five letters, while key("Enter") presses
// the key.
void TerminalSession::type(std::string_view text) {
  tmux("send-keys -t main -l " + shell_quote(text));
}

// The name reaches the shell unquoted, so it must be a plain tmux key name such as M-x or Space.
void TerminalSession::key(std::string_view tmux_key) {
  tmux("send-keys -t main " + std::string(tmux_key));
}

void TerminalSession::send_bytes(std::string_view bytes) {
  std::string hex_keys;
  char buffer[8];
  // The unsigned type matters: a negative char would be widened and print as eight hex digits.
  // Byte 0x1B becomes " 0x1B", five characters and the terminator in a buffer of eight.
  for (unsigned char byte : bytes) {
    std::snprintf(buffer, sizeof buffer, " 0x%02X", byte);
    hex_keys += buffer;
  }
  tmux("send-keys -t main -H" + hex_keys);
}

// Blanks at the end of a row are cut, so a text that ends in blanks never matches the end of a
// row.
std::vector<std::string> TerminalSession::screen() const {
  std::vector<std::string> rows;
  std::istringstream lines(tmux("capture-pane -p -t main"));
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

std::string TerminalSession::row(int r) const {
  const auto rows = screen();
  if (r < 1 || static_cast<std::size_t>(r) > rows.size()) return {};
  return rows[static_cast<std::size_t>(r - 1)];
}

std::string TerminalSession::screen_text() const {
  std::string text;
  for (const auto& line : screen()) text += line + "\n";
  return text;
}

// Counts one cell per code point and fills up with blanks past the end of the row, so the result
// has `width` points: for a row "ab", column 2 and width 3 give "b" and two blanks.
std::string TerminalSession::cells(int r, int column, int width) const {
  auto points = code_points(row(r));
  std::string text;
  for (int c = column; c < column + width; ++c) {
    const auto index = static_cast<std::size_t>(c - 1);
    text += index < points.size() ? points[index] : " ";
  }
  return text;
}

// Row and column, turned from tmux's count from 0 to a count from 1. Without an answer from tmux
// both stay -1 and the result is {0, 0}, which is no place on the screen.
std::pair<int, int> TerminalSession::cursor() const {
  std::istringstream fields(tmux("display -p -t main '#{cursor_y} #{cursor_x}'"));
  int y = -1;
  int x = -1;
  fields >> y >> x;
  return {y + 1, x + 1};
}

bool TerminalSession::wait_for(std::string_view text, std::chrono::milliseconds deadline) const {
  const bool found =
      wait_until(deadline, [&] { return screen_text().find(text) != std::string::npos; });
  // The screen is captured anew for the message, so it can be slightly later than the last one
  // searched.
  if (!found) std::cerr << "not on the screen: \"" << text << "\"\n" << screen_text();
  return found;
}

bool TerminalSession::wait_for_row(int r, std::string_view text,
                                   std::chrono::milliseconds deadline) const {
  const bool found =
      wait_until(deadline, [&] { return row(r).find(text) != std::string::npos; });
  if (!found) std::cerr << "not on row " << r << ": \"" << text << "\"\n" << screen_text();
  return found;
}

// The whole row must equal the text, where wait_for_row is content to find it somewhere in the
// row.
bool TerminalSession::wait_row(int r, std::string_view text,
                               std::chrono::milliseconds deadline) const {
  const bool found = wait_until(deadline, [&] { return row(r) == text; });
  if (!found) std::cerr << "row " << r << " is not \"" << text << "\"\n" << screen_text();
  return found;
}

bool TerminalSession::wait_gone(std::string_view text, std::chrono::milliseconds deadline) const {
  return wait_until(deadline, [&] { return screen_text().find(text) == std::string::npos; });
}

bool TerminalSession::has_exited() const { return file_exists(status_file_); }

std::optional<int> TerminalSession::wait_exit(std::chrono::milliseconds deadline) const {
  // The shell creates the file before echo writes to it, so has_exited can be true while it is
  // still empty. Waiting for the newline means std::stoi gets a complete number.
  if (!wait_until(deadline, [&] {
        const std::string text = read_file(status_file_);
        return !text.empty() && text.back() == '\n';
      })) {
    return std::nullopt;
  }
  return std::stoi(read_file(status_file_));
}

// Types the text again about every 250 ms until the program ends, so the text must do no harm when
// it is taken more than once. The last wait can run a little past the deadline.
std::optional<int> TerminalSession::type_until_exit(std::string_view text,
                                                    std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    type(text);
    if (auto status = wait_exit(250ms)) return status;
  }
  return std::nullopt;
}

// Gives the program itself, since env replaces itself with the command it runs; 0 when the shell
// has no child. Ask while the program runs, as the shell goes on to other commands after it.
pid_t TerminalSession::pid() const {
  // The pane runs sh, which runs tq27 as its child: find the process whose parent it is.
  const auto shell = static_cast<pid_t>(std::atoi(tmux("display -p -t main '#{pane_pid}'").c_str()));
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_file(entry.path().string() + "/stat");
    // The process name stands in parentheses and may itself hold blanks or parentheses, so the
    // fields are counted from the last one. From "4242 (tq27) S 4200 ..." the text after ") "
    // gives state S and parent 4200.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == shell) return static_cast<pid_t>(std::stoi(name));
  }
  return 0;
}

void TerminalSession::resize(int columns, int rows) {
  tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

// An empty path ends the copying. With -o, a call while a pipe is open closes that pipe and starts
// no new one, so end one before asking for another. The path is quoted twice because tmux hands
// the cat command to a shell of its own.
void TerminalSession::pipe_output(const std::string& path) {
  if (path.empty()) {
    tmux("pipe-pane -t main");
  } else {
    tmux("pipe-pane -o -t main " + shell_quote("cat >> " + shell_quote(path)));
  }
}

// Bytes go from the program through socat's pseudo-terminal and a TCP connection to ser2net, which
// holds the simulator's link open as its serial device. The simulator must therefore be running
// first and outlive the bridge.
NetworkBridge::NetworkBridge(const Simulator& sim, CharDelay char_delay)
    : link_path_(dir_.file("remote")) {
  port_ = free_local_port();
  const std::string config = dir_.file("ser2net.yaml");
  // A plain TCP accepter passes the bytes unchanged; "local" leaves the modem lines alone.
  write_file(config, "connection: &radio\n"
                     "  accepter: tcp,127.0.0.1," + std::to_string(port_) + "\n"
                     "  connector: serialdev," + sim.link_path() + ",4800n82,local\n"
                     "  options:\n"
                     "    kickolduser: true\n" +
                     (char_delay == CharDelay::off ? "    chardelay: false\n" : ""));
  ser2net_ = testing::ChildProcess({"ser2net", "-n", "-d", "-c", config}, dir_.file("ser2net.out"),
                                   true);
  // A process that has ended stops the wait early; the second look then tells that failure from a
  // port that answers. The trial connections are over before socat makes the lasting one, which
  // kickolduser would otherwise let them displace.
  if (!wait_until(10s, [&] { return ser2net_.has_ended() || accepts_connections(port_); }) ||
      ser2net_.has_ended()) {
    // The logs are read before the throw, because the folder that holds them goes with this
    // object.
    const std::string why =
        "ser2net did not listen on port " + std::to_string(port_) + ":\n" + logs();
    stop();
    throw std::runtime_error(why);
  }
  socat_ = testing::ChildProcess(
      {"socat", "pty,link=" + link_path_ + ",raw,echo=0", "tcp:127.0.0.1:" + std::to_string(port_)},
      dir_.file("socat.out"), true);
  if (!wait_until(10s, [&] { return socat_.has_ended() || file_exists(link_path_); }) ||
      socat_.has_ended()) {
    const std::string why = "socat did not make " + link_path_ + ":\n" + logs();
    stop();
    throw std::runtime_error(why);
  }
}

NetworkBridge::~NetworkBridge() { stop(); }

// Ends the client's side first, the reverse of the start.
void NetworkBridge::stop() {
  socat_.stop();
  ser2net_.stop();
}

std::string NetworkBridge::logs() const {
  return "ser2net: " + read_file(dir_.file("ser2net.out")) +
         "socat: " + read_file(dir_.file("socat.out"));
}

std::string program_command() { return shell_quote(TQ27_BINARY); }

std::string memory_tool_binary() { return TQ27_MEM_BINARY; }

// Runs argv directly, without a shell: argv[0] must be a path, since execv does not search PATH.
// Output goes to files, not pipes, so a child that writes much on one stream cannot block while
// the parent waits for it to end.
CommandResult run_command(const std::vector<std::string>& argv, const std::string& workdir) {
  TempDir outputs;
  const std::string out_path = outputs.file("out");
  const std::string err_path = outputs.file("err");
  std::fflush(nullptr);  // the child must not write our buffered output a second time
  const pid_t pid = ::fork();
  if (pid == 0) {
    // _exit leaves the child without running the test process's exit handlers or flushing its
    // buffers. 127 is also what shells report for a command they cannot run.
    if (::chdir(workdir.c_str()) != 0) ::_exit(127);
    if (std::freopen(out_path.c_str(), "w", stdout) == nullptr) ::_exit(127);
    if (std::freopen(err_path.c_str(), "w", stderr) == nullptr) ::_exit(127);
    // execv wants writable pointers, so they point into this copy, which must stay unchanged from
    // here on.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (auto& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  CommandResult result;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
    // A child killed by a signal gets the shell's number: signal 9 gives 137. If fork or waitpid
    // fails, the status keeps its initial value.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

SessionOptions program_options(const Simulator& sim, SessionOptions options) {
  options.env.emplace("TQ27_COM1", sim.link_path());
  return options;
}

SessionOptions program_options(const NetworkBridge& bridge, SessionOptions options) {
  options.env.emplace("TQ27_COM1", bridge.link_path());
  return options;
}

// The key is sent only once the menu shows, and the result is true only for exit status 0; a
// program that does not end in time counts as false.
bool end_program_at_menu(TerminalSession& session) {
  if (!session.wait_for("ALT X to Exit to Dos")) return false;
  session.key("M-x");
  return session.wait_exit() == 0;
}

// True means that the keys were sent, not that the file is written: the caller has to wait for the
// program to end before reading it.
bool read_out_and_save(TerminalSession& session) {
  session.key("M-m");
  if (!session.wait_for("Alt S  Save All Memories to Disk", 60s)) return false;
  session.key("M-s");
  session.key("M-x");  // taken after the save is done
  return true;
}

// Waits for each prompt before answering it, so no key arrives before its question, and gives up
// at the first that does not come. It leaves the program at the menu that end_program_at_menu
// expects.
bool start_program_at_menu(TerminalSession& session) {
  if (!session.wait_for("Which Com Port  1 or 2 ?")) return false;
  session.type("1");
  session.key("Enter");
  if (!session.wait_for("Any Key to Continue")) return false;
  session.key("Space");
  return session.wait_for("ALT X to Exit to Dos");
}

}  // namespace tq27::e2e
