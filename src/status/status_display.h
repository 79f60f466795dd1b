#pragma once
#include "link/run_state.h"

namespace tq27 {
// The live status screen (Alt D): the frame, the poll cycle and F1-F4; returns on Alt X.
void status_display(RunState& run);
}  // namespace tq27
