#pragma once
// What is known of the radio's state that a network client's set needs (which VFO or memory it
// is on, split, transmitting), so that a set need not ask "IF;" first. Built from the latest
// whole status answer and kept up to date by the commands tq27 itself sends, as each one's row
// of radio_commands says (its StatusEffect): "FN0;" to "FN2;" the function, "SP0;"/"SP1;"
// split, "TX;"/"RX;" transmitting. A frequency, mode, channel or memory write ("FA...",
// "FB...", "MD n", "MC..", "MW...") changes none of them; any other command, an empty answer
// or one of the wrong kind forgets everything. Each part stands for the age given from its
// answer or its command: the front panel may change it unseen.
//
// Each VFO's mode is kept too, for the other VFO's that the radio does not report: the mode a
// whole status answer showed on that VFO, or the "MD n" tq27 sent while the radio was known to
// be on it (from an answer or command no older than mode_set_function_age). It has no age (the
// panel changes a VFO's mode only on that VFO, where the status shows it), and is forgotten
// with everything else.

#include <chrono>
#include <optional>
#include <string_view>

#include "link/answer_timing.h"
#include "link/status_layout.h"

namespace tq27 {

// A mode set counts for the VFO the radio was on this recently (the network sets' own age for
// the function); older, the panel may have gone over to the other VFO, which the set then
// changed instead.
inline constexpr std::chrono::milliseconds mode_set_function_age{1000};

class KnownStatus {
 public:
  using Clock = std::chrono::steady_clock;

  void line_sent(std::string_view text, Clock::time_point at);
  void answer_taken(std::string_view text, const RadioAnswer& answer, Clock::time_point at);
  // An answer that was whole at `whole_at` and waited in the receive buffer while sets went
  // out: what those sets told (from whole_at on) stands over it.
  void answer_taken_before_sets(std::string_view text, const RadioAnswer& answer,
                                Clock::time_point whole_at);
  // A new opening, a line let go.
  void forget() { *this = KnownStatus(); }

  std::optional<RadioFunction> function(Clock::duration max_age, Clock::time_point now) const;
  // Until when function(max_age, ...) gives what it gives now (with nothing sent nor taken
  // meanwhile); nullopt when it is not known.
  std::optional<Clock::time_point> function_until(Clock::duration max_age,
                                                  Clock::time_point now) const;
  std::optional<bool> split(Clock::duration max_age, Clock::time_point now) const;
  std::optional<bool> transmitting(Clock::duration max_age, Clock::time_point now) const;
  // The mode digit ("1" LSB to "6" FSK, as the status gives it) last seen or set on a VFO;
  // nullopt for memory, or when it was not seen since the last forgetting.
  std::optional<char> mode_on(RadioFunction vfo) const;

 private:
  void learn_status(std::string_view text, const RadioAnswer& answer, Clock::time_point at,
                    bool before_sets);
  template <typename T>
  struct Part {
    T value{};
    std::optional<Clock::time_point> at;
    void learn(T learned, Clock::time_point when) {
      value = learned;
      at = when;
    }
    // As learn, unless something was learned since `when`.
    void learn_unless_since(T learned, Clock::time_point when) {
      if (!at || *at < when) learn(learned, when);
    }
    std::optional<T> known(Clock::duration max_age, Clock::time_point now) const {
      if (!at || now - *at > max_age) return std::nullopt;
      return value;
    }
  };
  Part<RadioFunction> function_;
  Part<bool> split_;
  Part<bool> transmitting_;
  Part<char> modes_[2];  // VFO A's, VFO B's
};

}  // namespace tq27
