#pragma once
// The number texts of the radio's commands and answers.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "radio_model.h"

namespace tq27sim {

inline bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A frequency as the radio writes it: 11 digits of Hz, leading zeros.
inline std::string eleven_digits(std::uint64_t hz) {
  char text[16];
  std::snprintf(text, sizeof text, "%011llu",
                static_cast<unsigned long long>(std::min(hz, max_frequency)));
  return text;
}

}  // namespace tq27sim
