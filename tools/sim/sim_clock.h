#pragma once
// The simulator's time base and the line's character time.

#include <chrono>

namespace tq27sim {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Duration = std::chrono::nanoseconds;

// 4800 baud, one start bit, eight data bits, two stop bits: 11 bit times per character.
inline constexpr Duration char_time = std::chrono::microseconds(2290);

}  // namespace tq27sim
