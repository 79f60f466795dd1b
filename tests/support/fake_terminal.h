#pragma once
// The terminal for every layer's unit tests. Keys are scripted: type() bytes are waiting
// already when the program looks, type_later() bytes come only once the program waits for
// them (one chunk per waiting read). A wait without limit when nothing is left to come ends
// the test (Terminated), as the program would otherwise hang. What the console showed is
// recorded: the cursor at every show, the reads' timeouts, and, with a console attached,
// the whole screen at every wait that hands over a key.

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "base/failure.h"
#include "console/screen_model.h"
#include "console/terminal.h"

namespace tq27::testing {

// A whole screen as the program showed it at one moment.
struct Snapshot {
  std::vector<std::string> rows;  // rows[0] is row 1
  int cursor_row = 0;
  int cursor_column = 0;
  bool operator==(const Snapshot&) const = default;
  const std::string& row(int r) const { return rows[static_cast<std::size_t>(r - 1)]; }
};

inline Snapshot snapshot(const ScreenModel& screen) {
  Snapshot shot;
  for (int r = 1; r <= screen_rows; ++r) shot.rows.push_back(screen.row_text(r));
  shot.cursor_row = screen.cursor_row();
  shot.cursor_column = screen.cursor_column();
  return shot;
}

class FakeTerminal : public Terminal {
 public:
  // Bytes already waiting when the program looks.
  void type(std::string bytes) { input_.push_back({std::move(bytes), false}); }
  // Bytes that come only once the program waits for them.
  void type_later(std::string bytes) { input_.push_back({std::move(bytes), true}); }
  bool all_read() const { return input_.empty(); }

  // Keeps a snapshot of this console's screen at every wait that hands over a key (waits).
  void attach(const Console& console) { console_ = &console; }

  void show(const ScreenModel& screen, bool cursor_visible) override {
    shows.push_back({screen.cursor_row(), screen.cursor_column(), cursor_visible});
    if (on_show) on_show(screen);
  }

  std::string read_input(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (!input_.empty() && (timeout_ms != 0 || !input_.front().later)) {
      if (timeout_ms != 0) {
        if (before_key) before_key(waits.size());
        if (console_ != nullptr) waits.push_back(snapshot(console_->screen()));
      }
      std::string bytes = std::move(input_.front().bytes);
      input_.pop_front();
      return bytes;
    }
    if (timeout_ms == 0) {
      if (end_on_empty_poll && input_.empty()) throw Terminated{0};
      return {};
    }
    if (timeout_ms < 0 || end_on_empty_poll) throw Terminated{0};
    // A short wait (the rest of an Esc sequence) runs out with nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return {};
  }

  bool output_redirected() const override { return redirected; }
  bool screen_hidden() const override { return hidden; }

  struct Show {
    int row;
    int column;
    bool cursor_visible;
  };
  std::vector<Show> shows;
  std::vector<int> timeouts;
  // waits[k]: the screen when the program waited for the kth key handed over (attach()).
  std::vector<Snapshot> waits;
  // Runs at each wait that hands over a key, with the number handed over so far.
  std::function<void(std::size_t)> before_key;
  // Called with the screen as the console shows it before each wait.
  std::function<void(const ScreenModel&)> on_show;
  bool redirected = false;
  bool hidden = false;  // the too-small notice stands in place of the screen
  // True: a look at the keyboard that finds nothing left at all ends the test too, for
  // screens that poll until a key comes.
  bool end_on_empty_poll = false;

 private:
  struct Chunk {
    std::string bytes;
    bool later;
  };
  std::deque<Chunk> input_;
  const Console* console_ = nullptr;
};

// Row r of the console's screen as text, trailing blanks kept (80 characters).
inline std::string row(const Console& console, int r) { return console.screen().row_text(r); }

}  // namespace tq27::testing
