#pragma once
// The radio's set commands that only the network protocol sends; transmit and receive are the
// link's, which watches them so that a shared radio is never left transmitting.

#include <string>
#include <string_view>

#include "link/messages.h"
#include "link/status_reading.h"

namespace tq27::rigctl::radio_command {

using command::receive;
using command::transmit;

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
inline std::string lock(bool on) { return on ? "LK1;" : "LK0;"; }
inline std::string rit(bool on) { return on ? "RT1;" : "RT0;"; }
inline std::string xit(bool on) { return on ? "XT1;" : "XT0;"; }
inline constexpr std::string_view step_up = "UP;";
inline constexpr std::string_view step_down = "DN;";

// "MC 05;": the blank stands where the memory commands have their bank column.
inline std::string memory_channel(int channel) {
  return std::string("MC ") + static_cast<char>('0' + channel / 10) +
         static_cast<char>('0' + channel % 10) + ";";
}

}  // namespace tq27::rigctl::radio_command
