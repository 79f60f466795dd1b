#pragma once
// What the TS-440S receives, and so what it may be tuned to and a memory channel may hold:
// 100 kHz to 30 MHz, ends included.

namespace tq27 {

inline constexpr long long lowest_tuned_hz = 100'000;
inline constexpr long long highest_tuned_hz = 30'000'000;

}  // namespace tq27
