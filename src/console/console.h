#pragma once
// The text console every screen writes through: the screen model, the terminal that shows it
// and the keyboard's keys, oldest first.
//
// Key texts: one character (Enter is "\r", code 13), or an ExtendedKey: code 0 followed by the
// PC scan code (Alt+D "\0\x20", F1 "\0\x3B", Up "\0\x48", ...; see keys.h).

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "console/key_decoder.h"
#include "console/screen_model.h"
#include "console/terminal.h"

namespace tq27 {

class Console {
 public:
  explicit Console(Terminal& terminal);

  // Screen operations; see ScreenModel. locate and view_rows outside their limits throw the
  // "Illegal function call" Failure.
  void clear() { screen_.clear(); }
  void locate(int row, int column) { screen_.locate(row, column); }
  void print(std::string_view text) { screen_.print(text); }
  void print_line(std::string_view text = {}) { screen_.print_line(text); }
  void tab(int column) { screen_.tab(column); }
  void view_rows(int top, int bottom) { screen_.view_rows(top, bottom); }
  void view_all() { screen_.view_all(); }

  // Never waits: "" when no key waits, else the oldest key.
  std::string poll_key();
  // Waits (blocking, no CPU) until a key arrives and returns it: what a screen means by
  // "poll the keyboard until a key arrives".
  std::string wait_key();
  // As wait_key, but for at most `limit`: "" when no key came in that time.
  std::string wait_key_for(std::chrono::milliseconds limit);
  // Drops every key that waits, the bytes the terminal holds and a half-received sequence.
  void discard_keys();

  // Line input: "? ", at most 255 characters, echo, Backspace, Enter. keep_row false writes a
  // line end after Enter. Ctrl+C writes "*Break*" and throws BreakRequest. The result: leading
  // blanks and tabs skipped; a field in double quotes, or the text up to the first comma with
  // trailing blanks removed; anything but blanks after the field: "Redo from start", again.
  std::string input_line(bool keep_row);
  static constexpr std::size_t longest_input_line = 255;

  // Brings the terminal up to date; called before every wait (a settle pause too). Also acts on
  // a pending end signal (signals.h) by throwing Terminated.
  void catch_up();

  // Work to do while the program waits for a key (wait_key, input_line): `work` runs before
  // each wait blocks (so work that came in during a screen's last exchange is done at once),
  // whenever `fd` is readable, and when the time `due_in` gives is up (nullopt: no time); then
  // the wait goes on. It may throw as a screen may. A fd of -1 and no work ends the serving.
  using DueIn = std::function<std::optional<std::chrono::milliseconds>()>;
  void serve_while_waiting(int fd, std::function<void()> work, DueIn due_in = {});
  // The terminal window's title (see Terminal::show_title); no byte outside printable ASCII.
  void show_title(const std::string& title);

  bool output_redirected() const { return terminal_.output_redirected(); }
  const ScreenModel& screen() const { return screen_; }

 private:
  void take_input(int timeout_ms);
  // The oldest key, waiting for one until `until` (as long as it takes without it; "" when
  // the time is up); the terminal is brought up to date (the cursor shown or not) before each
  // wait.
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;
  std::string next_key(bool cursor_visible, Deadline until = std::nullopt);
  void show(bool cursor_visible);
  // The key wait's timeout for read_input: -1 for none.
  int wait_limit_ms(Deadline until) const;

  Terminal& terminal_;
  ScreenModel screen_;
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
  std::function<void()> waiting_work_;
  DueIn waiting_work_due_in_;
};

}  // namespace tq27
