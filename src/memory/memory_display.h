#pragma once
#include "console/console.h"
#include "link/radio_line.h"

namespace tq27 {
// Alt M: reads the 100 channels and the split channels' transmit data, then the three pages
// with Alt S to save; returns on Alt X.
void memory_display(Console& console, RadioLine& line);
}  // namespace tq27
