#include "base/keyed_port.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tq27 {
namespace {

// Read by a signal handler: a plain sig_atomic_t, never anything that allocates or locks.
volatile std::sig_atomic_t keyed_port_fd = -1;

}  // namespace

void note_keyed_port(int fd) noexcept { keyed_port_fd = fd; }

int keyed_port() noexcept { return keyed_port_fd; }

void unkey_for_crash() noexcept {
  const int fd = keyed_port_fd;
  if (fd < 0) return;
  const int saved_errno = errno;
  static constexpr char receive_line[] = {'R', 'X', ';', '\r'};
  // A few bytes on an idle line: the port's buffer takes them whole.
  [[maybe_unused]] const ssize_t written = ::write(fd, receive_line, sizeof receive_line);
  errno = saved_errno;
}

}  // namespace tq27
