#pragma once
// What Hamlib's NET rigctl client reads on open (\dump_state) and \dump_caps: the TS-440S (or
// the R-5000) as Hamlib describes it, with what tq27 serves: receive 100 kHz-30 MHz, its six
// modes, VFO A, VFO B and memory, no levels and no functions.

#include <string>

namespace tq27 {

inline constexpr long long lowest_frequency_hz = 100000;
inline constexpr long long highest_frequency_hz = 30000000;

std::string dump_state_text(bool receiver_only);
std::string dump_caps_text(bool receiver_only);

}  // namespace tq27
