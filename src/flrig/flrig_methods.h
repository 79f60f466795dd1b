#pragma once
// flrig's methods carried out against the radio, as fldigi and Hamlib's FLRig backend call
// them. Every method reads what it needs first and sends at most one command, last; a method
// that gets a fault sends nothing.
//
// What the radio is asked, and sent:
//   rig.get_vfo          the status answer's frequency; while transmitting split the current
//                        VFO's own ("FA;"/"FB;"); in memory operation the channel's
//   rig.get_vfoA/B       "FA;" / "FB;"
//   rig.set_vfo, rig.set_frequency (and _fast, set_verify_)
//                        "FA"/"FB" and 11 digits for the current VFO, 100 kHz to 30 MHz; a
//                        fault in memory operation (the radio tunes no channel from the line)
//   rig.set_vfoA/B       that VFO's "FA"/"FB" whatever the radio is on
//   rig.get_AB/set_AB    status position 31 as "A"/"B" (memory operation reads as "A", flrig
//                        knows no third); "FN0;"/"FN1;"
//   rig.get_mode(A/B)    status position 30 by flrig's names for the radio, LSB USB CW FM AM
//                        FSK; the radio reports the mode in use only, so the other VFO's is
//                        the mode last seen or set there (a fault while none was), never read
//                        by going over to it
//   rig.set_mode         "MD1;" to "MD6;" (in memory operation the channel's)
//   rig.set_modeA/B      the same on the VFO in use; the other VFO's as rigctld's X sets it,
//                        "FN1;" "MD2;" "FN0;" from VFO A; a fault in memory operation
//   rig.get_ptt/set_ptt  status position 29; "TX;" / "RX;"
//   rig.get_split/set_split  status position 33; "SP1;" / "SP0;"
//   bandwidths, meters, the notch, power, volume, RF and microphone gain: what flrig answers
//                        for a radio without them ("NONE", "0", 20, 250, 10); their sets send
//                        nothing
//   rig.cwio_get_wpm     a fault, not flrig's keyer speed, which fldigi would take as its own
// An R-5000 is a receiver: get_ptt is 0 without asking; set_ptt and set_split are faults.

#include <stdexcept>
#include <string>
#include <vector>

#include <xmlrpc-c/base.hpp>

#include "flrig/xml_answer.h"
#include "link/radio_access.h"
#include "link/radio_readings.h"

namespace tq27::flrig {

// A call the radio cannot carry out, with the reason the client reads as the fault's text.
class CallFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The methods, by name, in order (system.listMethods answers this list).
const std::vector<std::string>& method_names();
bool is_method(const std::string& name);

// One call. Throws CallFault, GarbledAnswer, and what the radio's access throws
// (RadioNotAnswering, NeedsLine).
Value call_method(const std::string& name, const xmlrpc_c::paramList& params,
                  RadioAccess& radio);

}  // namespace tq27::flrig
