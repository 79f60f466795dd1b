#pragma once
// A client's request carried out against the radio, and the exact bytes of its answer.
//
// What the radio is asked, and sent:
//   f         the status answer's frequency; while transmitting split, which the status shows,
//             the current VFO's own ("FA;"/"FB;")
//   F hz      "FA"/"FB" and 11 digits of whole Hz for the current VFO (known_function, else the
//             status answer's; so for I, X and K); 100 kHz to 30 MHz. In
//             memory operation RPRT -11: the radio tunes no channel from the line, and
//             setting a VFO the operator does not hear would report a change that is not there
//   m / M     the status answer's mode; "MD1;" to "MD6;" for LSB USB CW FM AM RTTY (the
//             radio's FSK); the passband is Hamlib's usual one for the mode and cannot be set
//   v / V     VFOA VFOB MEM from the status; "FN0;" "FN1;" "FN2;" (currVFO: nothing to do)
//   s / S     the status answer's split, the VFO it transmits on; "SP1;" / "SP0;". The radio
//             transmits split on the VFO it is not receiving on: the TX VFO given is checked,
//             not obeyed
//   i / I     the other VFO's frequency ("FB;" from VFO A), "FB..." to set it; not in memory
//   x / X     the other VFO's mode: "FN1;" "IF;" "FN0;" to read it from VFO A (the radio shows
//             the mode of the VFO it is on only), "FN1;" "MD2;" "FN0;" to set USB; not in memory
//   k / K     the same with the frequency: "FN1;" "IF;" "FN0;", and "FB..." "FN1;" "MD2;" "FN0;"
//   t / T     status position 29; "TX;" for T 1 (2, 3), "RX;" for T 0
//   j / z     the RIT / XIT offset while it is on, else 0
//   u / U     RIT and XIT from the status answer; "LK1;" "RT1;" "XT1;" and their "0"s. The lock
//             cannot be read: RPRT -11
//   e / E     the status answer's memory channel; "MC 05;" for E 5
//   G         "UP;" for UP, "DN;" for DOWN: a step of the dial, the next channel in memory
//   _         the radio's name
//   \get_vfo_info, \chk_vfo ("0": no VFO on the command lines), \dump_state, \dump_caps,
//   \dump_conf, \get_powerstat (1), \get_lock_mode (0), \get_vfo_list, \get_modes,
//   \get_mode_bandwidths, \get_rig_info ("FA;" "FB;" and the status), \get_separator,
//   \get_cache and \get_twiddle as rigctld answers them; \set_cache, \set_twiddle,
//   \set_lock_mode and \pause take a number and change nothing; a, A RPRT -18; levels and
//   parameters ("?" lists none) and the rest of Hamlib's commands RPRT -11, and RPRT -1 for
//   what is none of them or names none of Hamlib's levels, parameters, functions or operations
//   V, S and \get_vfo_info take Main for VFOA, Sub for VFOB, TX for the VFO that transmits
//   (the other while split) and otherVFO for the one not in use
// An R-5000 is a receiver: RPRT -11 for T, S, I, i, X, x, K, k, z and XIT; t is 0 without asking.
// Nothing is sent for a request that gets an error, but for "FN" back to the VFO the operator
// was on when a read of the other VFO finds the radio silent; a request sends its commands after
// everything it reads, but for x and k.

#include <string>

#include "link/radio_access.h"
#include "rigctl/request.h"

namespace tq27::rigctl {

// The whole answer is made before it is returned: RadioNotAnswering becomes "RPRT -5", an
// answer of the wrong layout "RPRT -8", and any other exception (NeedsLine) passes through
// with nothing sent and no answer.
std::string respond(const Request& request, RadioAccess& radio);

}  // namespace tq27::rigctl
