/*
 * Runs a shell command in a real terminal window and follows it from outside. The constructor
 * wraps the command in a script that leaves its tty's path and, at the end, its exit status in
 * dir_; the waiting and searching methods work from these, as the terminal's own process says
 * nothing of what runs inside it. Keys go through xdotool to the window focused last in
 * construction.
 */
#include "e2e/x_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace tq27::e2e {

XTerminal::XTerminal(XTerminalKind kind, const std::string& command, SessionOptions options) {
  const bool xterm = kind == XTerminalKind::xterm;
  require("xdotool", "xdotool");
  require(xterm ? "xterm" : "urxvt", xterm ? "xterm" : "rxvt-unicode");
  workdir_ = options.workdir.empty() ? dir_.file("work") : options.workdir;
  std::filesystem::create_directories(workdir_);

  std::string env = "env";
  // Each NAME=value is quoted as one word, so blanks in a value survive. The variables reach the
  // command only, not the terminal.
  for (const auto& [name, value] : options.env) env += " " + shell_quote(name + "=" + value);
  // The tty is recorded before the command can start. The status is written after a semicolon, so
  // a failed cd leaves one too.
  const std::string script = "tty > " + shell_quote(dir_.file("tty")) + "; cd " +
                             shell_quote(workdir_) + " && " + env + " sh -c " +
                             shell_quote(command) + "; echo $? > " +
                             shell_quote(dir_.file("exit-status"));
  terminal_pid_ = spawn({xterm ? "xterm" : "urxvt", "-geometry", "80x25", "-e", "sh", "-c", script},
                        dir_.file("terminal.log"),
                        {{"DISPLAY", display_.name()}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});

  // The window, given the keyboard focus (there is no window manager to give it).
  const std::string found =
      run_capture("DISPLAY=" + display_.name() + " timeout 10 xdotool search --sync --pid " +
                  std::to_string(terminal_pid_) + " 2>/dev/null");
  window_ = found.substr(0, found.find('\n'));
  if (window_.empty()) {
    throw XUnavailable(std::string(xterm ? "xterm" : "urxvt") + " showed no window within 10 s: " +
                       read_file(dir_.file("terminal.log")));
  }
  xdotool("windowfocus --sync " + window_);
}

XTerminal::~XTerminal() { stop_group(terminal_pid_); }

void XTerminal::xdotool(const std::string& arguments) const {
  const std::string command =
      "DISPLAY=" + display_.name() + " timeout 10 xdotool " + arguments + " >/dev/null 2>&1";
  // A key press that fails goes unreported here; the test sees it by the missing effect.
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
    // O_NOCTTY keeps this terminal from becoming the test process's controlling terminal.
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
    // The arguments in cmdline end in null bytes, so the part before the first is the program as
    // started and must match exactly.
    if (arguments.substr(0, arguments.find('\0')) != program) continue;
    std::error_code missing;
    // The error code keeps a process that has just ended, or whose link may not be read, from
    // throwing.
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
        // The shell creates the file before echo fills it; the closing newline shows that the
        // number is complete for stoi.
        return !text.empty() && text.back() == '\n';
      })) {
    return std::nullopt;
  }
  return std::stoi(read_file(path));
}

}  // namespace tq27::e2e
