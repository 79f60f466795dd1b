#include "answer_delay.h"

namespace tq27sim {

AnswerDelay::AnswerDelay(Duration latency, Duration jitter, std::uint32_t seed)
    : latency_(latency), jitter_(jitter), random_(seed) {}

Duration AnswerDelay::next() {
  if (jitter_ <= Duration::zero()) return latency_;
  // Whole microseconds from the generator itself (its output is fixed by the standard, unlike
  // the distributions'), so that a seed repeats on every build.
  const auto span = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(jitter_).count());
  const std::uint64_t extra = random_() % (span + 1);
  return latency_ + std::chrono::microseconds(static_cast<std::int64_t>(extra));
}

}  // namespace tq27sim
