#pragma once
#include "link/run_state.h"

namespace tq27 {
// Alt L: writes every channel of PVN440.MEM into the radio.
void load_memories(RunState& run);
}  // namespace tq27
