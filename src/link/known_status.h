#pragma once
// What is known of the radio's state that a network client's set needs (which VFO or memory it
// is on, split, transmitting), so that a set need not ask "IF;" first. Built from the latest
// whole status answer and kept up to date by the commands tq27 itself sends: "FN0;" to "FN2;"
// the function, "SP0;"/"SP1;" split, "TX;"/"RX;" transmitting. A frequency, mode, channel or
// memory write ("FA...", "FB...", "MD n", "MC..", "MW...") changes none of them; any other
// command, an empty answer or one of the wrong kind forgets everything. Each part stands for
// the age given from its answer or its command: the front panel may change it unseen.

#include <chrono>
#include <optional>
#include <string_view>

#include "link/answer_timing.h"
#include "link/status_layout.h"

namespace tq27 {

class KnownStatus {
 public:
  using Clock = std::chrono::steady_clock;

  void line_sent(std::string_view text, Clock::time_point at);
  // at: when the answer was whole (before any set that went out while it waited to be taken).
  void answer_taken(std::string_view text, const RadioAnswer& answer, Clock::time_point at);
  // A new opening, a line let go.
  void forget() { *this = KnownStatus(); }

  std::optional<RadioFunction> function(Clock::duration max_age, Clock::time_point now) const;
  std::optional<bool> split(Clock::duration max_age, Clock::time_point now) const;
  std::optional<bool> transmitting(Clock::duration max_age, Clock::time_point now) const;

 private:
  template <typename T>
  struct Part {
    T value{};
    std::optional<Clock::time_point> at;
    // What was learned later stands: an answer asked before a set went out tells no more
    // than the set.
    void learn(T learned, Clock::time_point when) {
      if (at && when < *at) return;
      value = learned;
      at = when;
    }
    std::optional<T> known(Clock::duration max_age, Clock::time_point now) const {
      if (!at || now - *at > max_age) return std::nullopt;
      return value;
    }
  };
  Part<RadioFunction> function_;
  Part<bool> split_;
  Part<bool> transmitting_;
};

}  // namespace tq27
