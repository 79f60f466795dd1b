#pragma once
// The simulation's draws from a run's random stream.

#include <chrono>
#include <random>

#include "sim_world.h"

namespace tq27::simulation {

// A length from low_ms to high_ms, to the microsecond.
inline Duration between(std::mt19937_64& random, long long low_ms, long long high_ms) {
  return std::chrono::microseconds(
      std::uniform_int_distribution<long long>(low_ms * 1000, high_ms * 1000)(random));
}

}  // namespace tq27::simulation
