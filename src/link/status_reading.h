#pragma once
// The radio's status and VFO answers read into the fields the network protocol reports. An
// answer that is not of the radio's layout reads as nothing: the client gets "RPRT -8".

#include <optional>
#include <string_view>

#include "link/radio_access.h"
#include "link/status_layout.h"

namespace tq27 {

// The fields of status_layout.
struct StatusReading {
  long long hz = 0;  // what the radio shows, the transmit frequency while transmitting
  int offset_hz = 0;  // the RIT/XIT offset with its sign
  bool rit = false;
  bool xit = false;
  int channel = 0;
  bool transmitting = false;
  char mode = '0';  // as it came: "1" LSB to "6" FSK; anything else is no mode known here
  RadioFunction function = RadioFunction::vfo_a;
  bool split = false;
};

// A status answer: "IF", then the fields above, ";" at 38, or at 34 from an R-5000 that leaves
// out the four blanks before it.
std::optional<StatusReading> read_status(std::string_view answer);

// "FA" or "FB" (as vfo says), eleven digits of hertz and ";".
std::optional<long long> read_vfo_answer(std::string_view answer, Vfo vfo);

}  // namespace tq27
