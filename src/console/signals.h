#pragma once
// Signals only set flags here; the console's waits and the link's pauses act on them.

namespace tq27 {

// Installs the handlers: SIGTERM, SIGHUP, SIGINT and SIGWINCH set flags; crash signals restore
// the terminal (through the hook given) and re-raise.
void install_signal_handlers(void (*restore_terminal_for_crash)());

// The pending SIGTERM, SIGHUP or SIGINT, or 0; cleared by the call.
int take_end_signal();
// True once after each SIGWINCH.
bool take_resize();

}  // namespace tq27
