#include "console/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "base/keyed_port.h"

namespace tq27 {
namespace {

// Every signal whose default would end the program, but for the crashes, ends it the orderly
// way (the line let go, a keyed transmitter back to receive); so do the real-time signals.
// SIGXFSZ is ignored instead (a save then fails with "Disk full").
constexpr int end_signals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM,  SIGUSR1,
                               SIGUSR2, SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGPWR, SIGSTKFLT};
// The program's own faults: only what a signal handler may safely do, then the default action.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

volatile std::sig_atomic_t end_signal = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t crashing = 0;
void (*crash_hook)() = nullptr;
int wake_pipe[2] = {-1, -1};

void wake() {
  if (wake_pipe[1] < 0) return;
  const int saved_errno = errno;
  const char byte = 1;
  // The pipe is non-blocking: when it is full, a wake-up is already waiting.
  [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

void on_end_signal(int signal_number) {
  end_signal = signal_number;
  wake();
}

void on_resize(int) {
  resized = 1;
  wake();
}

void on_crash(int signal_number) {
  // The handler runs with SA_RESETHAND and SA_NODEFER: the raise below takes the default
  // action (a core dump where enabled), and a second crash inside the hook does too.
  if (crashing == 0) {
    crashing = 1;
    // The radio first: a keyed transmitter is the costlier thing to leave behind.
    unkey_for_crash();
    if (crash_hook != nullptr) crash_hook();
  }
  raise(signal_number);
}

void install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

void open_wake_pipe() {
  if (wake_pipe[0] >= 0) return;
  if (pipe(wake_pipe) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
    return;
  }
  for (int fd : wake_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

}  // namespace

void install_signal_handlers(void (*restore_terminal_for_crash)()) {
  crash_hook = restore_terminal_for_crash;
  open_wake_pipe();
  // No SA_RESTART: a poll or a sleep in progress returns, so the loops see the flag.
  for (int signal_number : end_signals) install(signal_number, on_end_signal, 0);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    install(signal_number, on_end_signal, 0);
  }
  install(SIGWINCH, on_resize, SA_RESTART);
  for (int signal_number : crash_signals) {
    install(signal_number, on_crash, SA_RESETHAND | SA_NODEFER);
  }
}

int take_end_signal() {
  const int signal_number = end_signal;
  if (signal_number != 0) end_signal = 0;
  return signal_number;
}

bool take_resize() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

int signal_wake_fd() { return wake_pipe[0]; }

void drain_signal_wake() {
  if (wake_pipe[0] < 0) return;
  char buffer[64];
  while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace tq27
