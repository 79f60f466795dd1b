#include "link/owed_answers.h"

#include <algorithm>

#include "link/own_answer.h"

namespace tq27 {
namespace {

// Whether `line` going out may change what `command` is answered with: a memory channel is
// changed by writing channels, and nothing else the program sends; the rest of the radio's
// state by any set.
bool may_change_answer(std::string_view line, std::string_view command) {
  if (line == command) return false;
  return !command.starts_with("MR") || line.starts_with("MW");
}

}  // namespace

void OwedAnswers::asked(std::string_view command, Clock::time_point at) {
  last_ = {std::string(command), at};
}

void OwedAnswers::owe_last() { debts_.push_back(last_); }

OwedAnswers::Paid OwedAnswers::pay_from(std::string_view taken, Clock::time_point now) {
  lapse(now);
  Paid paid;
  std::size_t begin = 0;
  for (std::size_t end = taken.find(';'); end != std::string_view::npos;
       end = taken.find(';', begin)) {
    const std::string_view piece = taken.substr(begin, end + 1 - begin);
    begin = end + 1;
    const auto settled = std::find_if(debts_.begin(), debts_.end(), [piece](const Debt& debt) {
      return answers_command(piece, debt.command);
    });
    if (settled == debts_.end()) {
      paid.left += piece;
      continue;
    }
    if (!settled->changed_since) {
      std::erase_if(late_, [&](const Late& late) { return late.command == settled->command; });
      late_.push_back({settled->command, std::string(piece), now});
    }
    debts_.erase(debts_.begin(), settled + 1);
    ++paid.answers;
  }
  paid.left += taken.substr(begin);
  return paid;
}

void OwedAnswers::sent(std::string_view line) {
  for (Debt& debt : debts_) {
    if (may_change_answer(line, debt.command)) debt.changed_since = true;
  }
  if (may_change_answer(line, last_.command)) last_.changed_since = true;
  std::erase_if(late_, [line](const Late& late) { return may_change_answer(line, late.command); });
}

bool OwedAnswers::any(Clock::time_point now) {
  lapse(now);
  return !debts_.empty();
}

bool OwedAnswers::owes_keepable(std::string_view command, Clock::time_point now) {
  lapse(now);
  return std::any_of(debts_.begin(), debts_.end(), [command](const Debt& debt) {
    return debt.command == command && !debt.changed_since;
  });
}

std::optional<std::string> OwedAnswers::take_late_answer(std::string_view command,
                                                         Clock::time_point now) {
  lapse(now);
  const auto late = std::find_if(late_.begin(), late_.end(),
                                 [command](const Late& l) { return l.command == command; });
  if (late == late_.end()) return std::nullopt;
  std::string answer = std::move(late->answer);
  late_.erase(late);
  return answer;
}

void OwedAnswers::forget() {
  last_ = {};
  debts_.clear();
  late_.clear();
}

void OwedAnswers::lapse(Clock::time_point now) {
  const auto lapsed = [now](Clock::time_point since) { return now - since > owed_answer_life; };
  while (!debts_.empty() && lapsed(debts_.front().asked_at)) debts_.pop_front();
  std::erase_if(late_, [&](const Late& late) { return lapsed(late.came_at); });
}

}  // namespace tq27
