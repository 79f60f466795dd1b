#pragma once
// The status queries ("IF;", "FA;", "FB;") the clients read lately, and when the server asks
// the radio one of them again while the line is free (a key wait), so that a client's next read
// finds an answer younger than servers_answer_age instead of waiting for an exchange of its
// own, as rigctld's cache answers. Only while clients read: a query no client has read for
// reads_kept_fresh_for is left to age out, and the line rests. A refresh the radio did not
// answer rests the refreshes, longer each time in a row, so a silent radio is not asked over
// and over (the clients' own reads still ask it); an answer kept since ends the rest.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/recent_answers.h"

namespace tq27 {

// The age at which a read's answer is asked again: half of servers_answer_age, so that the
// refresh (one exchange, about 100 ms for "IF;", taken as soon as it is whole) is done well
// before the kept answer ages out, even on a loaded machine; a read never finds it gone.
inline constexpr std::chrono::milliseconds refresh_after{servers_answer_age / 2};
// How long after a client's last read of a query it is kept fresh: longer than the pauses of
// the programs that poll (WSJT-X and loggers ask every second or two).
inline constexpr std::chrono::milliseconds reads_kept_fresh_for{2500};
// No refresh for this long after one the radio did not answer, doubled for each in a row.
inline constexpr std::chrono::milliseconds first_refresh_rest{1000};
inline constexpr std::chrono::milliseconds longest_refresh_rest{8000};

class FreshReads {
 public:
  using Clock = std::chrono::steady_clock;
  // When the answer a read of `query` would find now was taken; nullopt: it finds none.
  using AnswerAt = std::function<std::optional<Clock::time_point>(std::string_view query)>;

  explicit FreshReads(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

  // A client's request read `query`'s answer (or needs it).
  void read(std::string_view query);
  // The query to ask the radio again now, if one is due.
  std::optional<std::string> due(const AnswerAt& answer_at) const;
  // When the next refresh falls due (it may be past); nullopt when none will while no client
  // reads.
  std::optional<Clock::time_point> next_due(const AnswerAt& answer_at) const;
  // A refresh ended: answered, its answer kept, or not (the refreshes rest).
  void refreshed(bool answered);

 private:
  struct Read {
    std::string query;
    Clock::time_point last;
  };
  struct Due {
    Clock::time_point at;
    const Read* read;
  };
  std::optional<Due> earliest(const AnswerAt& answer_at) const;

  std::function<Clock::time_point()> now_;
  std::vector<Read> reads_;  // one a query
  std::optional<Clock::time_point> failed_at_;  // the last refresh, when unanswered
  Clock::time_point resting_until_;
  Clock::duration rest_ = first_refresh_rest;
};

}  // namespace tq27
