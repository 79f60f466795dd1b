#pragma once
// What the TS-440S receives, and so what it may be tuned to and a memory channel may hold:
// 100 kHz to 30 MHz, ends included.

namespace tq27 {

inline constexpr long long lowest_tuned_hz = 100'000;
inline constexpr long long highest_tuned_hz = 30'000'000;

// True when the radio tunes hz: whole hertz as signed or unsigned, or a client's number, where
// a fraction past either end, an infinity and NaN are all outside.
template <typename Hertz>
constexpr bool in_tuning_range(Hertz hz) {
  return hz >= static_cast<Hertz>(lowest_tuned_hz) && hz <= static_cast<Hertz>(highest_tuned_hz);
}

}  // namespace tq27
