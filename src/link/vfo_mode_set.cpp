/*
 * Sends one command or three to set one VFO's mode.
 */
#include "link/vfo_mode_set.h"

#include <string>

#include "link/radio_commands.h"

namespace tq27 {

void set_vfo_mode(RadioAccess& radio, RadioFunction on, Vfo vfo, char mode_digit) {
  const RadioFunction there = function_of(vfo);
  const std::string mode = command::set_mode(mode_digit);
  if (there == on) return radio.send(mode);
  // The select goes first, since MD reaches just the VFO then selected.
  radio.send(command::select_function(there));
  radio.send(mode);
  radio.send(command::select_function(on));
}

}  // namespace tq27
