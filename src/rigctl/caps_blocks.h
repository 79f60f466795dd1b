#pragma once
// The longer blocks of the "\dump_caps" answer, in the layout of Hamlib 4.5.4's rigctld, with
// what this program does with the radio: each line ends with "\n".

#include <string>

#include "link/radio_access.h"

namespace tq27::rigctl {

// "Memories:" to the last "RX ranges #5 status" line: the channels, what the radio
// transmits on (none for the R-5000) and what it receives.
std::string caps_memories_and_ranges(RadioModel kind);
// "Tuning steps:" to "Spectrum attenuator: None": the dial's step, the filters and each mode's
// passband.
std::string caps_steps_and_filters(RadioModel kind);
// The "Can ..." lines: Y for what a client gets done through this server.
std::string caps_abilities(RadioModel kind);
// Each mode's passbands, "\tUSB\tNormal: 2.2000 kHz,\tNarrow: 0.0 Hz,\tWide: 0.0 Hz\n".
std::string bandwidth_lines(RadioModel kind);

}  // namespace tq27::rigctl
