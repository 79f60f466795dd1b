#pragma once
// The answers a shared line is still owed: a command whose exchange gave up on its answer may
// yet be answered, and the radio answers what it is asked in order, so an answer that comes
// after its exchange gave up is the oldest one still owed with its letters. Each such answer
// pays its debt and is never taken for a later command's own. A debt lapses once
// owed_answer_life has passed since its command went out: the answer was lost.
//
// A late answer is kept for its own question while nothing that may change it has gone out:
// asked again (the read-out asks a channel up to three times), the same question has the
// same answer, so the late one stands in for it.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace tq27 {

// Longer than the latest a radio answers: a radio 600 ms late with 450 ms of jitter, one of
// whose answers comes 1.5 s later still, answers within 2.6 s of the command. A lost answer
// costs the exchanges that pay its debt in its stead time-outs, never an earlier value.
inline constexpr std::chrono::milliseconds owed_answer_life{3000};

class OwedAnswers {
 public:
  using Clock = std::chrono::steady_clock;

  // `command`, a question, goes out now.
  void asked(std::string_view command, Clock::time_point at);
  // The last question's answer was given up on.
  void owe_last();

  struct Paid {
    std::string left;  // the answers that settled nothing, and a cut last one
    int answers = 0;   // how many settled a debt
  };
  // Pays from the whole answers in `taken`, in order, the debts they settle (the radio
  // answers in order, so older debts before a settled one were lost and lapse with it).
  Paid pay_from(std::string_view taken, Clock::time_point now);
  // `line` goes out to the radio (after asked, for a question): the late answers it may
  // change are let go (any set; for a memory channel, a write), and a debt from before it
  // keeps none.
  void sent(std::string_view line);

  // True while a debt has not lapsed at `now`.
  bool any(Clock::time_point now);
  // True while `command`'s own debt is owed and its answer would be kept.
  bool owes_keepable(std::string_view command, Clock::time_point now);
  // The late answer kept for `command`, taken out.
  std::optional<std::string> take_late_answer(std::string_view command, Clock::time_point now);
  void forget();

 private:
  struct Debt {
    std::string command;
    Clock::time_point asked_at;
    bool changed_since = false;  // a line that may change its answer went out since
  };
  struct Late {
    std::string command;
    std::string answer;
    Clock::time_point came_at;  // kept for owed_answer_life from then
  };
  void lapse(Clock::time_point now);

  std::deque<Debt> debts_;
  std::deque<Late> late_;
  Debt last_;  // the last question, and whether what went out after it may change its answer
};

}  // namespace tq27
