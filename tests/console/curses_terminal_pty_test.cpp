// CursesTerminal on a real pseudo-terminal: what reaches the terminal, the small-window
// notice, raw keys, and the end of input. Each case runs the terminal in a child process whose
// controlling terminal is the pty; the test reads what it wrote.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/event_loop.h"
#include "console/console.h"
#include "console/curses_terminal.h"
#include "base/failure.h"
#include "console/keys.h"
#include "console/screen_model.h"
#include "console/signals.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;

constexpr const char* ready_mark = "READYMARK";

struct PtyRun {
  std::string output;  // every byte the child wrote to the terminal
  int exit_code = -1;
};

// Runs body in a child on a fresh pty of the given size. on_output sees the child's output so
// far after every read, with the pty's master to act on it (type keys, resize).
using OutputHook = std::function<void(int master, const std::string& output)>;

PtyRun run_on_pty(int rows, int columns, const std::function<int()>& body,
                  const OutputHook& on_output) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return {};
  if (child == 0) {
    setenv("TERM", "xterm", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    _exit(body());
  }
  PtyRun run;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO: the child has closed the terminal
    run.output.append(buffer, static_cast<std::size_t>(got));
    if (on_output) on_output(master, run.output);
  }
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  close(master);
  return run;
}

// Once the output holds `after`, writes `typed` to the terminal as the keyboard, once.
OutputHook type_after(std::string after, std::string typed) {
  auto done = std::make_shared<bool>(false);
  return [=](int master, const std::string& output) {
    if (*done || output.find(after) == std::string::npos) return;
    *done = true;
    if (write(master, typed.data(), typed.size()) < 0) return;
  };
}

PtyRun run_on_pty(int rows, int columns, const std::function<int()>& body,
                  const std::string& typed = {}) {
  return run_on_pty(rows, columns, body, typed.empty() ? OutputHook{} : type_after(ready_mark, typed));
}

bool has(const std::string& output, const std::string& text) {
  return output.find(text) != std::string::npos;
}

TEST(CursesTerminalPty, ShowsCellsAsCp437GlyphsAndNeverAsControlCodes) {
  const PtyRun run = run_on_pty(25, 80, [] {
    CursesTerminal terminal;
    ScreenModel screen;
    screen.print("\xC9\xCD\xBB \x18\x19");
    screen.locate(2, 1);
    screen.print("\x1b]0;title\x07 \x0d\x0a\x08");  // bytes as a radio might send them
    terminal.show(screen, false);
    return 0;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(has(run.output, "╔═╗ ↑↓")) << run.output;
  EXPECT_TRUE(has(run.output, "←]0;title• ♪◙◘")) << run.output;
  EXPECT_FALSE(has(run.output, "\x1b]0;title")) << run.output;
  EXPECT_FALSE(has(run.output, "\x07")) << run.output;
}

TEST(CursesTerminalPty, ASmallWindowGetsTheNoticeInsteadOfTheScreen) {
  const PtyRun run = run_on_pty(20, 60, [] {
    CursesTerminal terminal;
    ScreenModel screen;
    screen.print("MODELTEXT");
    terminal.show(screen, false);
    return 0;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(has(run.output, "tq27 needs a terminal of 80 columns and 24 rows")) << run.output;
  EXPECT_TRUE(has(run.output, "60 columns and 20 rows")) << run.output;
  EXPECT_FALSE(has(run.output, "MODELTEXT"));
}

TEST(CursesTerminalPty, TheScreenComesBackWhenTheWindowGrows) {
  int step = 0;
  const PtyRun run = run_on_pty(
      20, 60,
      [] {
        CursesTerminal terminal;
        install_signal_handlers(nullptr);
        ScreenModel screen;
        screen.print("MODELTEXT");
        terminal.show(screen, false);
        std::fflush(stdout);
        if (write(STDOUT_FILENO, ready_mark, std::strlen(ready_mark)) < 0) return 8;
        // Keeps showing the model, as the program's loops do, until a key comes.
        for (int i = 0; i < 100; ++i) {
          const bool key = !terminal.read_input(100).empty();
          terminal.show(screen, false);
          if (key) return 0;
        }
        return 9;
      },
      [&step](int master, const std::string& output) {
        if (step == 0 && output.find(ready_mark) != std::string::npos) {
          struct winsize size {};
          size.ws_row = 25;
          size.ws_col = 80;
          ioctl(master, TIOCSWINSZ, &size);
          step = 1;
        } else if (step == 1 && output.find("MODELTEXT") != std::string::npos) {
          if (write(master, "q", 1) == 1) step = 2;
        }
      });
  EXPECT_EQ(run.exit_code, 0);
  const auto notice = run.output.find("tq27 needs a terminal");
  const auto model = run.output.find("MODELTEXT");
  ASSERT_NE(notice, std::string::npos);
  ASSERT_NE(model, std::string::npos);
  EXPECT_LT(notice, model);
}

// At 24 rows the terminal shows rows 1-24, except that what the program waits on stays in
// view: with the cursor on row 25 it shows rows 2-25 instead.
struct ShortTerminalCase {
  const char* name;
  int cursor_row;
  std::vector<std::string> shown;
  std::vector<std::string> hidden;
  friend void PrintTo(const ShortTerminalCase& c, std::ostream* out) { *out << c.name; }
};

class At24Rows : public ::testing::TestWithParam<ShortTerminalCase> {};

TEST_P(At24Rows, TheCursorsRowDecidesWhichRowsShow) {
  const ShortTerminalCase& c = GetParam();
  const PtyRun run = run_on_pty(24, 80, [cursor_row = c.cursor_row] {
    CursesTerminal terminal;
    ScreenModel screen;
    screen.view_all();
    screen.print("ROW1TEXT");
    screen.locate(24, 1);
    screen.print("ROW24TEXT");
    screen.locate(25, 1);
    screen.print("ROW25TEXT");
    screen.locate(cursor_row, 1);
    terminal.show(screen, false);
    return 0;
  });
  EXPECT_EQ(run.exit_code, 0);
  for (const auto& text : c.shown) EXPECT_TRUE(has(run.output, text)) << text;
  for (const auto& text : c.hidden) EXPECT_FALSE(has(run.output, text)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    CursesTerminalPty, At24Rows,
    ::testing::Values(ShortTerminalCase{"CursorOnRow24ShowsRows1To24", 24,
                                        {"ROW1TEXT", "ROW24TEXT"}, {"ROW25TEXT"}},
                      ShortTerminalCase{"CursorOnRow1ShowsRows1To24", 1,
                                        {"ROW1TEXT", "ROW24TEXT"}, {"ROW25TEXT"}},
                      ShortTerminalCase{"CursorOnRow25ShowsRows2To25", 25,
                                        {"ROW24TEXT", "ROW25TEXT"}, {"ROW1TEXT"}}),
    tq27::testing::CaseName());

TEST(CursesTerminalPty, AnUnchangedScreenWritesNothingAndAChangeOnlyItsCells) {
  const PtyRun run = run_on_pty(25, 80, [] {
    CursesTerminal terminal;
    ScreenModel screen;
    screen.print("FIRST");
    terminal.show(screen, false);
    std::fflush(stdout);
    if (write(STDOUT_FILENO, "<A>", 3) != 3) return 8;
    terminal.show(screen, false);
    terminal.show(screen, false);
    std::fflush(stdout);
    if (write(STDOUT_FILENO, "<B>", 3) != 3) return 8;
    screen.print("SECOND");
    terminal.show(screen, false);
    return 0;
  });
  EXPECT_EQ(run.exit_code, 0);
  const auto a = run.output.find("<A>");
  const auto b = run.output.find("<B>");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(b, a + 3) << "written while nothing changed: " << run.output.substr(a, b - a);
  const std::string change = run.output.substr(b + 3);
  EXPECT_TRUE(has(change, "SECOND"));
  EXPECT_FALSE(has(change, "FIRST"));
}

// The child reports the key it got as its exit code: 1 for F1, 3 for Ctrl+C, 9 otherwise.
int key_as_exit_code() {
  CursesTerminal terminal;
  Console console(terminal);
  console.print(ready_mark);
  const std::string key = console.wait_key();
  if (key == keys::f1) return 1;
  if (key == "\x03") return 3;
  return 9;
}

TEST(CursesTerminalPty, ReadsRawKeys) {
  EXPECT_EQ(run_on_pty(25, 80, key_as_exit_code, "\x1bOP").exit_code, 1);
  // Raw mode: Ctrl+C is a key, not a signal that would end the child.
  EXPECT_EQ(run_on_pty(25, 80, key_as_exit_code, "\x03").exit_code, 3);
}

TEST(CursesTerminalPty, TheEndOfInputIsAHangUp) {
  const PtyRun run = run_on_pty(25, 80, [] {
    CursesTerminal terminal;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return 8;
    close(pipe_ends[1]);
    dup2(pipe_ends[0], STDIN_FILENO);  // the keyboard's input is at its end
    try {
      terminal.read_input(-1);
    } catch (const Terminated& terminated) {
      return terminated.signal_number == SIGHUP ? 42 : 7;
    }
    return 9;
  });
  EXPECT_EQ(run.exit_code, 42);
}

// A wait for the keyboard is a turn of the loop it was given: the loop's timers fire in it and
// end it, a readable wake_also_on descriptor ends it, and a key still does. The child's exit
// code has a bit for each that held.
TEST(CursesTerminalPty, AKeyWaitIsATurnOfTheProgramsLoop) {
  const PtyRun run = run_on_pty(25, 80, [] {
    EventLoop loop;
    CursesTerminal terminal(&loop);
    int held = 0;
    bool fired = false;
    const auto start = loop.now();
    loop.add_timer(start + 50ms, [&fired] { fired = true; });
    if (terminal.read_input(5000).empty() && fired && loop.now() - start < 4s) held |= 1;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return 0;
    if (write(pipe_ends[1], "x", 1) != 1) return 0;
    terminal.wake_also_on(pipe_ends[0]);
    const auto woken = loop.now();
    if (terminal.read_input(-1).empty() && loop.now() - woken < 4s) held |= 2;
    terminal.wake_also_on(-1);
    Console console(terminal);
    console.print(ready_mark);
    if (console.wait_key() == "k") held |= 4;
    return held;
  }, "k");
  EXPECT_EQ(run.exit_code, 7);
}

// A terminal the program cannot work on is refused before anything is drawn on it.
struct RefusedCase {
  const char* name;
  const char* term;
  bool keys_from_a_file;
  const char* reason;  // part of the refusal's text
};

void PrintTo(const RefusedCase& refused, std::ostream* out) { *out << refused.name; }

class RefusedTerminal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTerminal, IsRefusedBeforeAnythingIsDrawn) {
  const RefusedCase& refused = GetParam();
  const PtyRun run = run_on_pty(25, 80, [&refused] {
    setenv("TERM", refused.term, 1);
    if (refused.keys_from_a_file && freopen("/dev/null", "r", stdin) == nullptr) return 8;
    try {
      CursesTerminal terminal;
    } catch (const TerminalUnavailable& error) {
      return std::strstr(error.what(), refused.reason) != nullptr ? 0 : 7;
    }
    return 9;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, "");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RefusedTerminal,
    ::testing::Values(RefusedCase{"Dumb", "dumb", false, "(TERM=dumb) cannot move the cursor"},
                      RefusedCase{"UnknownTerm", "no-such-terminal", false,
                                  "cannot use the terminal (TERM=no-such-terminal)"},
                      RefusedCase{"KeysNotFromATerminal", "xterm", true,
                                  "standard input is not a terminal"}),
    tq27::testing::CaseName());

// With stdout redirected and no controlling terminal (started by a service, say), the screen
// goes to the terminal the keys come from, and nothing of it into the file.
TEST(CursesTerminalPty, RedirectedOutputWithoutAControllingTerminalDrawsOnTheKeysTerminal) {
  char file_name[] = "/tmp/tq27-redirected-XXXXXX";
  const int file = mkstemp(file_name);
  ASSERT_GE(file, 0);
  const PtyRun run = run_on_pty(25, 80, [file] {
    // A session of its own has no controlling terminal; stdin is still the pty.
    const pid_t detached = fork();
    if (detached == 0) {
      if (setsid() < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(8);
      CursesTerminal terminal;
      ScreenModel screen;
      screen.print("MODELTEXT");
      terminal.show(screen, false);
      _exit(0);
    }
    int status = 0;
    waitpid(detached, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 9;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(has(run.output, "MODELTEXT")) << run.output;
  struct stat written {};
  EXPECT_EQ(fstat(file, &written), 0);
  EXPECT_EQ(written.st_size, 0);
  close(file);
  unlink(file_name);
}

TEST(CursesTerminalPty, GivesTheTerminalBackAtTheEnd) {
  const PtyRun run = run_on_pty(25, 80, [] {
    struct termios before {};
    tcgetattr(STDIN_FILENO, &before);
    {
      CursesTerminal terminal;
      ScreenModel screen;
      terminal.show(screen, false);
    }
    struct termios after {};
    tcgetattr(STDIN_FILENO, &after);
    const bool same = before.c_lflag == after.c_lflag && before.c_iflag == after.c_iflag &&
                      before.c_oflag == after.c_oflag;
    return same ? 0 : 5;
  });
  EXPECT_EQ(run.exit_code, 0);
}

TEST(CursesTerminalPty, ACrashGivesTheTerminalBack) {
  const PtyRun run = run_on_pty(25, 80, [] {
    struct termios before {};
    tcgetattr(STDIN_FILENO, &before);
    const pid_t crashing = fork();
    if (crashing == 0) {
      CursesTerminal terminal;
      install_signal_handlers(&CursesTerminal::restore_after_crash);
      ScreenModel screen;
      terminal.show(screen, false);
      std::abort();
    }
    int status = 0;
    waitpid(crashing, &status, 0);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGABRT) return 6;
    struct termios after {};
    tcgetattr(STDIN_FILENO, &after);
    return before.c_lflag == after.c_lflag ? 0 : 5;
  });
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
}  // namespace tq27
