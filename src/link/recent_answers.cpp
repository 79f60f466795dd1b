#include "link/recent_answers.h"

#include <algorithm>

#include "link/radio_commands.h"
#include "link/radio_link.h"

namespace tq27 {

void RecentAnswers::line_sent(std::string_view text) {
  // The identification and the queries change nothing the status answers tell.
  if (status_effect(text) == StatusEffect::asks) return;
  screens_.clear();
  servers_.clear();
  at_boundary_.clear();
}

void RecentAnswers::answer_taken(std::string_view text, const RadioAnswer& answer,
                                 Clock::time_point at, bool by_queued_work) {
  if (!is_poll_query(text)) return;
  const bool whole = has_prefix(answer, text) && answer.back() == ';';
  const auto keep = [&](std::deque<Heard>& kept) {
    std::erase_if(kept, [text](const Heard& heard) { return heard.query == text; });
    if (whole) kept.push_back({std::string(text), answer, at});
  };
  if (by_queued_work) {
    keep(at_boundary_);
    keep(servers_);
    // What the screen heard before is no longer the latest word either.
    std::erase_if(screens_, [text](const Heard& heard) { return heard.query == text; });
  } else {
    keep(screens_);
    std::erase_if(servers_, [text](const Heard& heard) { return heard.query == text; });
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

std::optional<RadioAnswer> RecentAnswers::latest_answer(std::string_view query,
                                                        Clock::duration max_age,
                                                        Clock::time_point now) const {
  // A query's latest answer is in one of the two: the screen's or the clients' work's.
  if (auto answer = screens_answer(query, max_age, now)) return answer;
  const Clock::duration age = std::min<Clock::duration>(max_age, servers_answer_age);
  for (const Heard& heard : servers_) {
    if (heard.query == query && now - heard.at <= age) return heard.answer;
  }
  return std::nullopt;
}

std::optional<RadioAnswer> RecentAnswers::boundarys_answer(std::string_view query) const {
  for (const Heard& heard : at_boundary_) {
    if (heard.query == query) return heard.answer;
  }
  return std::nullopt;
}

std::optional<RecentAnswers::Clock::time_point> RecentAnswers::latest_answer_at(
    std::string_view query, Clock::duration max_age, Clock::time_point now) const {
  // A query has one kept answer at most, the screen's or the clients' work's.
  std::optional<Clock::time_point> taken;
  const auto look_in = [&](const std::deque<Heard>& kept, Clock::duration age) {
    for (const Heard& heard : kept) {
      if (heard.query == query && now - heard.at <= age && (!taken || heard.at > *taken)) {
        taken = heard.at;
      }
    }
  };
  look_in(screens_, max_age);
  look_in(servers_, std::min<Clock::duration>(max_age, servers_answer_age));
  return taken;
}

std::optional<RecentAnswers::Clock::time_point> RecentAnswers::latest_answer_until(
    std::string_view query, Clock::duration max_age, Clock::time_point now) const {
  // A query has one kept answer at most, the screen's or the clients' work's.
  for (const Heard& heard : screens_) {
    if (heard.query == query && now - heard.at <= max_age) return heard.at + max_age;
  }
  const Clock::duration age = std::min<Clock::duration>(max_age, servers_answer_age);
  for (const Heard& heard : servers_) {
    if (heard.query == query && now - heard.at <= age) return heard.at + age;
  }
  return std::nullopt;
}

}  // namespace tq27
