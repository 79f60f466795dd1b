#pragma once
// The radio's delay from a query's ";" to the start of its answer: a fixed latency and, for a
// radio less regular than that, a random extra from 0 to the jitter. One seed gives the same
// delays at every run.

#include <cstdint>
#include <random>

#include "sim_clock.h"

namespace tq27sim {

class AnswerDelay {
 public:
  AnswerDelay(Duration latency, Duration jitter, std::uint32_t seed);
  // The delay of the next answer; exactly the latency when there is no jitter.
  Duration next();

 private:
  Duration latency_;
  Duration jitter_;
  std::mt19937 random_;
};

}  // namespace tq27sim
