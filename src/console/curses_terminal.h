#pragma once
// The real terminal: ncursesw draws the screen model, every cell through the fixed code page
// 437 table; the keyboard's bytes are read from stdin directly (raw mode, no keypad) and
// decoded by the console's KeyDecoder.
//
// The constructor takes the terminal over (raw, no echo, cursor hidden, Alt keys sent as Esc
// and the letter) and records how to give it back; the destructor undoes every step in
// reverse, and restore_after_crash gives the terminal back from a crash signal's handler. With
// no terminal on stdin, no terminal to draw on, an unknown TERM or one that cannot move the
// cursor, the constructor throws TerminalUnavailable and nothing has been drawn.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/event_loop.h"
#include "console/screen_model.h"
#include "console/terminal.h"

struct screen;  // ncurses' SCREEN

namespace tq27 {

class CursesTerminal : public Terminal {
 public:
  // loop: where a wait for the keyboard waits (the program's one loop, which outlives the
  // terminal); nullptr: a loop of the terminal's own.
  explicit CursesTerminal(EventLoop* loop = nullptr);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // Draws the cells that changed and places the cursor; nothing at all when neither the model
  // nor the cursor changed. A terminal smaller than 80x24 shows a notice instead until it is
  // resized (what was typed meanwhile is dropped then, and screen_hidden() is true while it
  // stands); at 24 rows, row 25 is shown only while the cursor stands on it (rows 2-25).
  void show(const ScreenModel& screen, bool cursor_visible) override;
  // A wait (timeout_ms not 0) is one turn of the loop, with stdin, the signal wake-up and the
  // wake_also_on descriptor watched beside the loop's own (the server's, whose timers fire in
  // it too); a look (0) only reads what stdin holds. Empty on a signal or when the time is up.
  // Throws Terminated{SIGHUP} when stdin has ended or the terminal hung up.
  std::string read_input(int timeout_ms) override;
  bool output_redirected() const override;
  bool screen_hidden() const override { return notice_shown_; }
  void wake_also_on(int fd) override { also_fd_ = fd; }
  // xterm's title stack: the terminal's title is pushed at the first title and popped on
  // every way out, a crash included.
  void show_title(const std::string& title) override;

  // Async-signal-safe: puts back the terminal modes saved at start and writes the terminal's
  // exit strings (normal cursor, attributes off, the normal screen).
  static void restore_after_crash();

 private:
  void take_over();
  // What stdin holds, read once it is readable; Terminated{SIGHUP} when it has gone.
  std::string read_stdin();
  std::string wait_for_input(int timeout_ms);
  void apply_resize();
  void draw_notice(int rows, int columns);
  void draw_cell(int row, int column, unsigned char code);

  std::unique_ptr<EventLoop> own_loop_;
  EventLoop& loop_;
  std::vector<std::function<void()>> undo_steps_;
  std::FILE* tty_ = nullptr;  // the terminal ncurses writes to
  int also_fd_ = -1;
  bool title_pushed_ = false;
  ::screen* screen_ = nullptr;
  bool utf8_ = true;
  bool repaint_ = true;        // every cell is drawn at the next show
  bool notice_shown_ = false;  // the terminal is too small and shows the notice
  std::uint64_t shown_generation_ = 0;
  int shown_cursor_row_ = 0;
  int shown_cursor_column_ = 0;
  bool shown_cursor_visible_ = false;
  int shown_first_row_ = 1;  // the screen row on the terminal's first line
  std::array<unsigned char, screen_rows * screen_columns> shown_cells_{};
};

}  // namespace tq27
