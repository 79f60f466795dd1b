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

}  // namespace tq27::rigctl::radio_command
