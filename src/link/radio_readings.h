#pragma once
// What both protocols read of the radio through its access: the status, a VFO's frequency,
// the VFO it is on, and the frequency it is tuned to while transmitting split. An answer not
// of the radio's layout throws GarbledAnswer.

#include <stdexcept>

#include "link/radio_access.h"
#include "link/status_reading.h"

namespace tq27 {

// Thrown for an answer from the radio that is not of its layout.
class GarbledAnswer : public std::runtime_error {
 public:
  GarbledAnswer() : std::runtime_error("the radio's answer is not of its layout") {}
};

// The status answer, read.
StatusReading current_status(RadioAccess& radio);
// A VFO's answer, read: its frequency in hertz.
long long vfo_frequency(RadioAccess& radio, Vfo vfo);
// Which VFO (or memory) the radio is on: what is known of it without asking (the latest
// status or "FN" sent), else the status; a set then puts only its own command out.
RadioFunction current_function(RadioAccess& radio);

// The VFO the radio is on, VFO A in memory operation; and the other one.
inline Vfo current_vfo(RadioFunction function) {
  return function == RadioFunction::vfo_b ? Vfo::b : Vfo::a;
}
inline Vfo other_vfo(RadioFunction function) {
  return function == RadioFunction::vfo_b ? Vfo::a : Vfo::b;
}
inline Vfo current_vfo(const StatusReading& s) { return current_vfo(s.function); }
inline Vfo other_vfo(const StatusReading& s) { return other_vfo(s.function); }
// The VFO it transmits on: the other one while split.
inline Vfo transmit_vfo(const StatusReading& s) { return s.split ? other_vfo(s) : current_vfo(s); }

// The frequency the radio is tuned to on the VFO (or channel) it is on. While it transmits
// split its status shows the other VFO's, so the VFO it is on is then read on its own.
long long tuned_frequency(RadioAccess& radio, const StatusReading& s);

}  // namespace tq27
