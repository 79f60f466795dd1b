#pragma once
// The memory read-out: every channel asked of the radio, its answer stored as taken.

#include "console/console.h"
#include "link/radio_line.h"
#include "memory/memory_bank.h"

namespace tq27 {

// Clears the screen, opens the line, asks for channels 00-99 ("MR00nn;") and then the
// transmit data of 90-99 ("MR10nn;"), 80 counts apart, with a progress text on row 12; closes
// the link. Reads no keys. Each answer is waited for beyond its pause when it is late
// (RadioLink::take_answer); one that is not that channel's whole answer, an empty one
// included, is asked for again on a drained line, up to three times in all, and the last one
// is stored as taken, never trimmed. Only after a run of channels left unanswered does the
// radio count as off; then an empty answer is kept without asking again, until the radio is
// heard.
void read_memory_bank(Console& console, RadioLine& line, MemoryBank& bank);

}  // namespace tq27
