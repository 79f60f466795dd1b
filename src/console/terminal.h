#pragma once
// The host's terminal as the console needs it: something that shows the screen model and
// hands over the keyboard's bytes. The real one is ncursesw (curses_terminal.h); tests use a
// scripted fake.

#include <string>

#include "console/screen_model.h"

namespace tq27 {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Brings the terminal up to date with the model: a diffed update, nothing written when
  // nothing changed. The cursor shows only when cursor_visible.
  virtual void show(const ScreenModel& screen, bool cursor_visible) = 0;

  // Waits up to timeout_ms (0: not at all, -1: without limit) for keyboard bytes and returns
  // what has arrived, possibly nothing. Returns early, possibly empty, when a signal arrives.
  // Throws Terminated when the terminal has gone (hang-up, end of input).
  virtual std::string read_input(int timeout_ms) = 0;

  // A descriptor that also ends read_input's wait when it is readable (-1: none): work that
  // goes on while the program waits for a key, such as network clients.
  virtual void wake_also_on(int fd) { (void)fd; }

  // The window's title, for as long as the program runs; the terminal's own title comes back
  // at the end. Nothing is changed until the first call.
  virtual void show_title(const std::string& title) { (void)title; }

  // True when the program's output does not go to a terminal (the report then skips its
  // closing prompt).
  virtual bool output_redirected() const = 0;

  // True while the terminal shows something else than the screen (a window too small for it):
  // the keys typed then would act on a screen nobody sees.
  virtual bool screen_hidden() const { return false; }
};

}  // namespace tq27
