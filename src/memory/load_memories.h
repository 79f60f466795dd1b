#pragma once
#include "console/console.h"
#include "link/radio_line.h"

namespace tq27 {
// Alt L: writes every channel of PVN440.MEM into the radio.
void load_memories(Console& console, RadioLine& line);
}  // namespace tq27
