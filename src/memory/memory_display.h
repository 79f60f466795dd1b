#pragma once
#include "link/run_state.h"

namespace tq27 {
// Alt M: reads the 100 channels and the split channels' transmit data, then the three pages
// with Alt S to save; returns on Alt X.
void memory_display(RunState& run);
}  // namespace tq27
