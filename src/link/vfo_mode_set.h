#pragma once
// A VFO's mode set from the line. The radio sets the mode of the VFO it is on only ("MD2;"), so
// another VFO's is set by going over to it and back, as an operator would at the panel:
// "FN1;" "MD2;" "FN0;" from VFO A. Both protocols set a VFO's mode this way (rigctld's X, flrig's
// rig.set_modeB).

#include "link/radio_access.h"
#include "link/status_layout.h"

namespace tq27 {

// `on` is the VFO the radio is on now (memory operation is for the caller to refuse);
// `mode_digit` "1" LSB to "6" FSK. Sends "MD" alone when `vfo` is the one the radio is on.
void set_vfo_mode(RadioAccess& radio, RadioFunction on, Vfo vfo, char mode_digit);

}  // namespace tq27
