#pragma once
#include "console/console.h"
#include "link/radio_line.h"

namespace tq27 {
// The live status screen (Alt D): the frame, the poll cycle and F1-F4; returns on Alt X.
void status_display(Console& console, RadioLine& line);
}  // namespace tq27
