#pragma once
// The radio's status and VFO answers read into the fields the network protocol reports. An
// answer that is not of the radio's layout reads as nothing: the client gets "RPRT -8".

#include <optional>
#include <string_view>

#include "link/radio_access.h"

namespace tq27 {

enum class RadioFunction { vfo_a, vfo_b, memory };  // status position 31: "0", "1", "2"

struct StatusReading {
  long long hz = 0;  // 3-13: what the radio shows, the transmit frequency while transmitting
  int offset_hz = 0;  // 19-23: the RIT/XIT offset with its sign
  bool rit = false;  // 24
  bool xit = false;  // 25
  int channel = 0;  // 27-28
  bool transmitting = false;  // 29
  char mode = '0';  // 30, as it came: "1" LSB to "6" FSK; anything else is no mode known here
  RadioFunction function = RadioFunction::vfo_a;  // 31
  bool split = false;  // 33
};

// A status answer: "IF", then the fields above, ";" at 38, or at 34 from an R-5000 that leaves
// out the four blanks before it. Positions 14-18, 26, 32 and 34-37 are not looked at.
std::optional<StatusReading> read_status(std::string_view answer);

// "FA" or "FB" (as vfo says), eleven digits of hertz and ";".
std::optional<long long> read_vfo_answer(std::string_view answer, Vfo vfo);

}  // namespace tq27
