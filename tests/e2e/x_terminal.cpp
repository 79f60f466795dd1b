#include "e2e/x_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace tq27::e2e {
namespace {

constexpr auto start_deadline = 10s;

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', at), folders.size());
    const std::string candidate = folders.substr(at, end - at) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

void require(const std::string& program, const std::string& package) {
  if (!on_path(program)) {
    throw XUnavailable(program + " is not installed (Debian package " + package +
                       "; scripts/setup installs it)");
  }
}

// Starts argv with stdout and stderr into log_path and `environment` added; the child's pid.
// keep_fd stays open in the child (for Xvfb's -displayfd).
pid_t spawn(std::vector<std::string> argv, const std::string& log_path,
            const std::vector<std::pair<std::string, std::string>>& environment,
            int keep_fd = -1) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setpgid(0, 0);
  const int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int null = ::open("/dev/null", O_RDONLY);
  if (log < 0 || null < 0) ::_exit(127);
  ::dup2(null, STDIN_FILENO);
  ::dup2(log, STDOUT_FILENO);
  ::dup2(log, STDERR_FILENO);
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != keep_fd) ::close(fd);
  }
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// SIGTERM to the process group, SIGKILL if it has not ended within two seconds.
void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  int status = 0;
  if (wait_until(2s, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) return;
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

// The display number Xvfb writes to the pipe once it accepts clients.
std::string read_display_number(int fd) {
  std::string number;
  const auto end = std::chrono::steady_clock::now() + start_deadline;
  while (std::chrono::steady_clock::now() < end) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;  // Xvfb ended
    number.append(buffer, static_cast<std::size_t>(got));
    if (number.find('\n') != std::string::npos) {
      number.erase(number.find('\n'));
      return number;
    }
  }
  return {};
}

}  // namespace

XTerminal::XTerminal(XTerminalKind kind, const std::string& command, SessionOptions options) {
  const bool xterm = kind == XTerminalKind::xterm;
  require("Xvfb", "xvfb");
  require("xdotool", "xdotool");
  require(xterm ? "xterm" : "urxvt", xterm ? "xterm" : "rxvt-unicode");
  workdir_ = options.workdir.empty() ? dir_.file("work") : options.workdir;
  std::filesystem::create_directories(workdir_);

  int display_pipe[2];
  if (::pipe(display_pipe) != 0) throw XUnavailable("no pipe for Xvfb's display number");
  xvfb_pid_ = spawn({"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0",
                     "1024x768x24", "-nolisten", "tcp"},
                    dir_.file("xvfb.log"), {}, display_pipe[1]);
  ::close(display_pipe[1]);
  const std::string number = read_display_number(display_pipe[0]);
  ::close(display_pipe[0]);
  if (number.empty()) {
    stop(xvfb_pid_);
    xvfb_pid_ = -1;
    throw XUnavailable("Xvfb did not start within 10 s: " + read_file(dir_.file("xvfb.log")));
  }
  display_ = ":" + number;

  std::string env = "env";
  for (const auto& [name, value] : options.env) env += " " + shell_quote(name + "=" + value);
  const std::string script = "tty > " + shell_quote(dir_.file("tty")) + "; cd " +
                             shell_quote(workdir_) + " && " + env + " sh -c " +
                             shell_quote(command) + "; echo $? > " +
                             shell_quote(dir_.file("exit-status"));
  terminal_pid_ = spawn({xterm ? "xterm" : "urxvt", "-geometry", "80x25", "-e", "sh", "-c", script},
                        dir_.file("terminal.log"),
                        {{"DISPLAY", display_}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});

  // The window, given the keyboard focus (there is no window manager to give it).
  const std::string found = run_capture("DISPLAY=" + display_ + " timeout 10 xdotool search --sync --pid " +
                                       std::to_string(terminal_pid_) + " 2>/dev/null");
  window_ = found.substr(0, found.find('\n'));
  if (window_.empty()) {
    throw XUnavailable(std::string(xterm ? "xterm" : "urxvt") + " showed no window within 10 s: " +
                       read_file(dir_.file("terminal.log")));
  }
  xdotool("windowfocus --sync " + window_);
}

XTerminal::~XTerminal() {
  stop(terminal_pid_);
  stop(xvfb_pid_);
}

void XTerminal::xdotool(const std::string& arguments) const {
  const std::string command =
      "DISPLAY=" + display_ + " timeout 10 xdotool " + arguments + " >/dev/null 2>&1";
  [[maybe_unused]] const int ignored = std::system(command.c_str());
}

void XTerminal::key(std::string_view keys) { xdotool("key --delay 30 " + std::string(keys)); }

void XTerminal::type(std::string_view text) {
  xdotool("type --delay 30 " + shell_quote(text));
}

std::string XTerminal::tty_path() const {
  std::string path = read_file(dir_.file("tty"));
  if (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

bool XTerminal::wait_raw(std::chrono::milliseconds deadline) const {
  return wait_until(deadline, [&] {
    const std::string path = tty_path();
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct termios modes {};
    const bool raw = ::tcgetattr(fd, &modes) == 0 && (modes.c_lflag & (ICANON | ECHO)) == 0;
    ::close(fd);
    return raw;
  });
}

pid_t XTerminal::pid_of(const std::string& program) const {
  const std::string tty = tty_path();
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string arguments = read_file(entry.path().string() + "/cmdline");
    if (arguments.substr(0, arguments.find('\0')) != program) continue;
    std::error_code missing;
    if (std::filesystem::read_symlink(entry.path() / "fd/0", missing).string() == tty) {
      return static_cast<pid_t>(std::stoi(name));
    }
  }
  return 0;
}

std::optional<int> XTerminal::wait_exit(std::chrono::milliseconds deadline) const {
  const std::string path = dir_.file("exit-status");
  if (!wait_until(deadline, [&] {
        const std::string text = read_file(path);
        return !text.empty() && text.back() == '\n';
      })) {
    return std::nullopt;
  }
  return std::stoi(read_file(path));
}

}  // namespace tq27::e2e
