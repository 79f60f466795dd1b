#pragma once
// The radio's set commands the network protocol sends, as link/messages builds them; transmit
// and receive are watched by the link so that a shared radio is never left transmitting.

#include <string>

#include "link/messages.h"
#include "link/status_reading.h"

namespace tq27::rigctl::radio_command {

using command::receive;
using command::split;
using command::transmit;

inline std::string select(RadioFunction function) { return command::select_function(function); }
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
