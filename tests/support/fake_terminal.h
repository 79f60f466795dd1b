#pragma once
// A terminal for unit tests: keys are scripted, and what the console showed is the model.

#include <deque>
#include <string>

#include "console/console.h"
#include "console/terminal.h"

namespace tq27::testing {

class FakeTerminal : public Terminal {
 public:
  // Bytes the "keyboard" delivers, one chunk per read_input call.
  void type(std::string bytes) { input_.push_back(std::move(bytes)); }
  void show(const ScreenModel&, bool cursor_visible) override {
    ++shows_;
    cursor_visible_ = cursor_visible;
  }
  std::string read_input(int) override {
    if (input_.empty()) {
      if (throw_when_empty_) throw Terminated{0};
      return {};
    }
    std::string chunk = std::move(input_.front());
    input_.pop_front();
    return chunk;
  }
  bool output_redirected() const override { return redirected_; }

  // With no keys left a blocking wait would hang; end the test instead.
  bool throw_when_empty_ = true;
  bool redirected_ = false;
  int shows_ = 0;
  bool cursor_visible_ = false;

 private:
  std::deque<std::string> input_;
};

// Row r of the console's screen as text, trailing blanks kept (80 characters).
inline std::string row(const Console& console, int r) { return console.screen().row_text(r); }

}  // namespace tq27::testing
