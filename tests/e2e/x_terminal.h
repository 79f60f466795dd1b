#pragma once
// A real X terminal for end-to-end tests: Debian's xterm or rxvt-unicode with their default
// resources, on a display of its own (Xvfb), running a shell command; keys are typed with
// xdotool into the focused window, as a person types them. The screen cannot be read back, so
// tests look at what the command did: files it wrote, what the simulator received.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "e2e/harness.h"
#include "e2e/x_display.h"

namespace tq27::e2e {

enum class XTerminalKind { xterm, urxvt };

class XTerminal {
 public:
  // Starts Xvfb on a free display and the terminal on it, 80x25, running `command` with sh in
  // options.workdir (a fresh folder if empty) and options.env added to a UTF-8 locale. Throws
  // XUnavailable when Xvfb, the terminal or xdotool is missing or does not come up in time.
  XTerminal(XTerminalKind kind, const std::string& command, SessionOptions options = {});
  ~XTerminal();  // closes the terminal, then the display
  XTerminal(const XTerminal&) = delete;
  XTerminal& operator=(const XTerminal&) = delete;

  // xdotool key names, one or more separated by blanks: "alt+d", "F3", "Return", "ctrl+space".
  void key(std::string_view keys);
  // Literal text, as typed.
  void type(std::string_view text);

  // Waits until the command's terminal takes keys one at a time (no line editing, no echo): a
  // program in raw mode is reading it. True when it did in time.
  bool wait_raw(std::chrono::milliseconds deadline = default_deadline) const;
  // The command's exit status once it has ended; nullopt when it did not end in time.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline = default_deadline) const;

  // The process that runs `program` (a path, as started) on this terminal; 0 when there is none.
  pid_t pid_of(const std::string& program) const;

  const std::string& workdir() const { return workdir_; }
  // The pseudo-terminal the command runs on (empty until its shell has started).
  std::string tty_path() const;

 private:
  void xdotool(const std::string& arguments) const;

  TempDir dir_;
  std::string workdir_;
  XDisplay display_;
  pid_t terminal_pid_ = -1;
  std::string window_;
};

}  // namespace tq27::e2e
