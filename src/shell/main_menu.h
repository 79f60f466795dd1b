#pragma once
#include "shell/run_state.h"

namespace tq27 {
// Draws the menu and serves Alt D, Alt M, Alt L; returns on Alt X with the screen cleared.
void main_menu(RunState& run);
}  // namespace tq27
