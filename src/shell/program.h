#pragma once

namespace tq27 {
// The whole run on the real terminal; returns the exit status (0 for every end).
int run_program();
}  // namespace tq27
