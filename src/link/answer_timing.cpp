#include "link/answer_timing.h"

#include <algorithm>
#include <utility>

namespace tq27 {
namespace {

// The resolution of the waits beyond a pause.
constexpr std::chrono::microseconds wait_step{1000};

bool whole(const RadioAnswer& answer) { return !answer.empty() && answer.back() == ';'; }

}  // namespace

AnswerTiming::AnswerTiming(LinkClock clock) : clock_(std::move(clock)) {}

RadioAnswer AnswerTiming::take_answer(ReceiveBuffer& input) { return finish_answer(input, {}); }

RadioAnswer AnswerTiming::take_answer_when_whole(ReceiveBuffer& input,
                                                 std::chrono::microseconds pause) {
  RadioAnswer answer;
  clock_.before_pause();
  const auto start = clock_.now();
  for (;;) {
    input.take_onto(answer);
    if (whole(answer)) break;
    const auto left = pause - (clock_.now() - start);
    if (left <= LinkClock::Clock::duration::zero()) break;
    clock_.sleep(std::min<std::chrono::microseconds>(
        wait_step, std::chrono::duration_cast<std::chrono::microseconds>(left)));
  }
  return finish_answer(input, std::move(answer));
}

RadioAnswer AnswerTiming::finish_answer(ReceiveBuffer& input, RadioAnswer answer) {
  input.take_onto(answer);
  if (whole(answer)) {
    unanswered_ = 0;
    return answer;
  }
  clock_.before_pause();
  if (answer.empty()) {
    if (!wait_for_input(input, radio_silent() ? silent_start_wait : late_start_wait)) {
      return answer;
    }
    input.take_onto(answer);
  }
  unanswered_ = 0;
  const auto first_byte = clock_.now();
  while (!whole(answer)) {
    const auto left = answer_limit - (clock_.now() - first_byte);
    if (left <= LinkClock::Clock::duration::zero()) break;
    const auto gap = std::min<std::chrono::microseconds>(
        quiet_gap, std::chrono::duration_cast<std::chrono::microseconds>(left));
    if (!wait_for_input(input, gap)) break;
    input.take_onto(answer);
  }
  return answer;
}

RadioAnswer AnswerTiming::drain_line(ReceiveBuffer& input) {
  clock_.before_pause();
  const auto start = clock_.now();
  RadioAnswer dropped;
  while (clock_.now() - start < drain_line_limit) {
    if (!wait_for_input(input, quiet_gap)) break;
    RadioAnswer more;
    input.take_onto(more);
    if (!more.empty()) unanswered_ = 0;
    dropped += more;
  }
  return dropped;
}

RadioAnswer AnswerTiming::take_following(ReceiveBuffer& input, std::chrono::microseconds gap) {
  clock_.before_pause();
  if (!wait_for_input(input, gap)) return {};
  return finish_answer(input, {});
}

void AnswerTiming::note_unanswered() { ++unanswered_; }

bool AnswerTiming::radio_silent() const { return unanswered_ >= silent_after; }

void AnswerTiming::forget_radio() { unanswered_ = 0; }

bool AnswerTiming::wait_for_input(ReceiveBuffer& input, std::chrono::microseconds limit) const {
  const auto start = clock_.now();
  while (!input.bytes_waiting()) {
    if (clock_.now() - start >= limit) return false;
    clock_.sleep(wait_step);
  }
  return true;
}

}  // namespace tq27
