#include "sharing/fresh_reads.h"

#include <algorithm>

namespace tq27 {

void FreshReads::read(std::string_view query) {
  const auto at = now_();
  for (Read& known : reads_) {
    if (known.query == query) {
      known.last = at;
      return;
    }
  }
  reads_.push_back({std::string(query), at});
}

std::optional<FreshReads::Due> FreshReads::earliest(const AnswerAt& answer_at) const {
  const auto now = now_();
  std::optional<Due> first;
  for (const Read& read : reads_) {
    const auto kept_until = read.last + reads_kept_fresh_for;
    if (now >= kept_until) continue;
    // With no answer kept (aged out, or forgotten by a set) the next read would ask the radio:
    // at once.
    const auto taken = answer_at(read.query);
    auto at = taken ? *taken + refresh_after : read.last;
    // The rest after a refresh the radio did not answer; a read it answered since ends it.
    if (failed_at_ && !(taken && *taken > *failed_at_)) at = std::max(at, resting_until_);
    if (at >= kept_until) continue;
    if (!first || at < first->at) first = Due{at, &read};
  }
  return first;
}

std::optional<std::string> FreshReads::due(const AnswerAt& answer_at) const {
  const auto first = earliest(answer_at);
  if (!first || first->at > now_()) return std::nullopt;
  return first->read->query;
}

std::optional<FreshReads::Clock::time_point> FreshReads::next_due(
    const AnswerAt& answer_at) const {
  const auto first = earliest(answer_at);
  if (!first) return std::nullopt;
  return first->at;
}

void FreshReads::refreshed(bool answered) {
  if (answered) {
    failed_at_.reset();
    rest_ = first_refresh_rest;
    return;
  }
  failed_at_ = now_();
  resting_until_ = *failed_at_ + rest_;
  rest_ = std::min<Clock::duration>(rest_ * 2, longest_refresh_rest);
}

}  // namespace tq27
