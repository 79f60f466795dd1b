#include "link/recent_answers.h"

#include <algorithm>
#include <iterator>

#include "link/messages.h"
#include "link/radio_link.h"

namespace tq27 {
namespace {

constexpr std::string_view poll_queries[] = {"IF;", "FA;", "FB;"};

bool is_poll_query(std::string_view text) {
  return std::find(std::begin(poll_queries), std::end(poll_queries), text) !=
         std::end(poll_queries);
}

// Lines that only ask: the identification and the memory queries change nothing the status
// answers tell.
bool only_asks(std::string_view text) {
  return is_poll_query(text) || text == command::identification || text.starts_with("MR");
}

}  // namespace

void RecentAnswers::line_sent(std::string_view text) {
  if (only_asks(text)) return;
  screens_.clear();
  at_boundary_.clear();
}

void RecentAnswers::answer_taken(std::string_view text, const RadioAnswer& answer,
                                 Clock::time_point at, bool by_queued_work) {
  if (!is_poll_query(text)) return;
  std::deque<Heard>& kept = by_queued_work ? at_boundary_ : screens_;
  std::erase_if(kept, [text](const Heard& heard) { return heard.query == text; });
  if (has_prefix(answer, text) && answer.back() == ';') {
    kept.push_back({std::string(text), answer, at});
  }
}

std::optional<RadioAnswer> RecentAnswers::screens_answer(std::string_view query,
                                                         Clock::duration max_age,
                                                         Clock::time_point now) const {
  for (const Heard& heard : screens_) {
    if (heard.query == query && now - heard.at <= max_age) return heard.answer;
  }
  return std::nullopt;
}

std::optional<RadioAnswer> RecentAnswers::boundarys_answer(std::string_view query) const {
  for (const Heard& heard : at_boundary_) {
    if (heard.query == query) return heard.answer;
  }
  return std::nullopt;
}

}  // namespace tq27
