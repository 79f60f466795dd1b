#pragma once
// Signals only set flags here; the console's waits and the link's pauses act on them. A
// handler also writes a byte to a wake-up pipe, so a wait on the keyboard that began just
// before the signal still returns at once.

namespace tq27 {

// Installs the handlers. The end signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM,
// SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGPWR, SIGSTKFLT and the real-time
// signals) and SIGWINCH set flags. The crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGSYS, SIGTRAP) put a keyed radio back to receive (unkey_for_crash), restore the terminal
// through the hook given, then end the program by the signal's default action. The end
// signals do not restart system calls, so a wait returns when one arrives.
void install_signal_handlers(void (*restore_terminal_for_crash)());

// The pending end signal, or 0; cleared by the call.
int take_end_signal();
// True once after each SIGWINCH.
bool take_resize();

// The read end of the wake-up pipe (readable after any of the handled signals), or -1 before
// install_signal_handlers; and the call that empties it.
int signal_wake_fd();
void drain_signal_wake();

}  // namespace tq27
