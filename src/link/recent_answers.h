#pragma once
// What the radio told lately, so that a network client's read can be answered without an
// exchange of its own: the screens' latest answers to the status poll's queries ("IF;", "FA;",
// "FB;"), the answers the clients' own work asked for (for servers_answer_age, as Hamlib's
// rigctld keeps its own), and within one boundary the answers that earlier queued work asked
// for. A command line that may change what they tell (a set) forgets them all.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "link/answer_timing.h"

namespace tq27 {

// How long the answer to a client's own query stands for the next client's read: short, so
// that a change at the radio's front panel is seen within half a second.
inline constexpr std::chrono::milliseconds servers_answer_age{500};

class RecentAnswers {
 public:
  using Clock = std::chrono::steady_clock;

  // A command line goes out: anything but a query forgets what was heard.
  void line_sent(std::string_view text);
  // An answer was taken for `text`. Kept when `text` is a poll query and the answer is whole
  // (the query's letters first, ";" last); else an answer kept for `text` is forgotten, since
  // it is no longer the latest. by_queued_work: heard while queued work runs, kept for the rest
  // of that boundary and for servers_answer_age.
  void answer_taken(std::string_view text, const RadioAnswer& answer, Clock::time_point at,
                    bool by_queued_work);
  // Queued work begins to run: what the last boundary's work heard is forgotten.
  void boundary_begins() { at_boundary_.clear(); }

  // A screen's answer to `query` taken no longer than max_age before `now`.
  std::optional<RadioAnswer> screens_answer(std::string_view query, Clock::duration max_age,
                                            Clock::time_point now) const;
  // The latest of a screen's answer to `query` no older than max_age and queued work's answer
  // no older than servers_answer_age (nor max_age).
  std::optional<RadioAnswer> latest_answer(std::string_view query, Clock::duration max_age,
                                           Clock::time_point now) const;
  // The answer earlier work of this boundary took for `query`.
  std::optional<RadioAnswer> boundarys_answer(std::string_view query) const;
  // When the answer latest_answer gives was taken; nullopt when it gives none.
  std::optional<Clock::time_point> latest_answer_at(std::string_view query,
                                                    Clock::duration max_age,
                                                    Clock::time_point now) const;
  // Until when latest_answer gives the answer it gives at `now` (with no line sent nor answer
  // taken meanwhile); nullopt when it gives none.
  std::optional<Clock::time_point> latest_answer_until(std::string_view query,
                                                       Clock::duration max_age,
                                                       Clock::time_point now) const;

 private:
  struct Heard {
    std::string query;
    RadioAnswer answer;
    Clock::time_point at;
  };
  std::deque<Heard> screens_;  // one per query
  std::deque<Heard> servers_;  // one per query
  std::deque<Heard> at_boundary_;
};

}  // namespace tq27
