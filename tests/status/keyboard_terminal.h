#pragma once
// A terminal whose keyboard the test fills as it goes: a non-waiting read finds nothing when
// no key is queued, and a waiting read with nothing queued ends the test (it would block).

#include <deque>
#include <functional>
#include <string>

#include "console/failure.h"
#include "console/terminal.h"

namespace tq27::testing {

class KeyboardTerminal : public Terminal {
 public:
  // Bytes as the terminal sends them: "\x1bOP" is F1, "\x1bx" Alt+X, "\r" Enter.
  void type(std::string bytes) { input_.push_back(std::move(bytes)); }
  bool empty() const { return input_.empty(); }

  // Called with the screen as the console shows it before each wait.
  std::function<void(const ScreenModel&)> on_show;

  void show(const ScreenModel& screen, bool) override {
    if (on_show) on_show(screen);
  }
  std::string read_input(int timeout_ms) override {
    if (input_.empty()) {
      if (timeout_ms == 0) return {};
      throw Terminated{0};
    }
    std::string chunk = std::move(input_.front());
    input_.pop_front();
    return chunk;
  }
  bool output_redirected() const override { return false; }

 private:
  std::deque<std::string> input_;
};

namespace terminal_keys {
inline const std::string f1 = "\x1bOP";
inline const std::string f2 = "\x1bOQ";
inline const std::string f3 = "\x1bOR";
inline const std::string f4 = "\x1bOS";
inline const std::string alt_x = "\x1bx";
inline const std::string alt_d = "\x1b" "d";
}  // namespace terminal_keys

}  // namespace tq27::testing
