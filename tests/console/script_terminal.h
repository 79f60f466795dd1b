#pragma once
// A terminal for the console's own tests: it records every read's timeout and every show, and
// tells keys typed before a wait (handed to any read) from keys typed later (handed only to a
// read that waits).

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "console/failure.h"
#include "console/terminal.h"

namespace tq27::testing {

class ScriptTerminal : public Terminal {
 public:
  // Bytes already waiting when the program looks.
  void type(std::string bytes) { input_.push_back({std::move(bytes), false}); }
  // Bytes that come only once the program waits for them.
  void type_later(std::string bytes) { input_.push_back({std::move(bytes), true}); }

  void show(const ScreenModel& screen, bool cursor_visible) override {
    shows.push_back({screen.cursor_row(), screen.cursor_column(), cursor_visible});
  }
  std::string read_input(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (!input_.empty() && (timeout_ms != 0 || !input_.front().later)) {
      std::string bytes = std::move(input_.front().bytes);
      input_.pop_front();
      return bytes;
    }
    if (timeout_ms == 0) return {};
    // A wait without limit and nothing left to come would never end.
    if (input_.empty() && timeout_ms < 0) throw Terminated{0};
    if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return {};
  }
  bool output_redirected() const override { return redirected; }

  struct Show {
    int row;
    int column;
    bool cursor_visible;
  };
  std::vector<Show> shows;
  std::vector<int> timeouts;
  bool redirected = false;
  bool all_read() const { return input_.empty(); }

 private:
  struct Chunk {
    std::string bytes;
    bool later;
  };
  std::deque<Chunk> input_;
};

}  // namespace tq27::testing
