#include "console/operator_terminal.h"

#include <unistd.h>

namespace tq27 {

std::FILE* open_operator_terminal() {
  if (isatty(STDOUT_FILENO)) return stdout;
  if (std::FILE* tty = std::fopen("/dev/tty", "r+")) return tty;
  // No controlling terminal (a program started by a service, say), but keys from one.
  if (isatty(STDIN_FILENO)) {
    if (const char* name = ttyname(STDIN_FILENO)) {
      if (std::FILE* tty = std::fopen(name, "r+")) return tty;
    }
  }
  return nullptr;
}

}  // namespace tq27
