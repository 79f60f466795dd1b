#pragma once
// The radio's set commands that only the network protocol sends (the others are the link's).

#include <string>
#include <string_view>

#include "rigctl/status_reading.h"

namespace tq27::rigctl::radio_command {

inline constexpr std::string_view transmit = "TX;";
inline constexpr std::string_view receive = "RX;";

// "FN0;" VFO A, "FN1;" VFO B, "FN2;" memory.
inline std::string select(RadioFunction function) {
  switch (function) {
    case RadioFunction::vfo_b:
      return "FN1;";
    case RadioFunction::memory:
      return "FN2;";
    default:
      return "FN0;";
  }
}

inline std::string split(bool on) { return on ? "SP1;" : "SP0;"; }

}  // namespace tq27::rigctl::radio_command
