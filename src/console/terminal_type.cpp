#include "console/terminal_type.h"

// Kept apart: <term.h> defines a macro for every capability name (columns, lines, ...).
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace tq27 {

TerminalType look_up_terminal_type(int fd) {
  int lookup_error = 0;
  if (setupterm(nullptr, fd, &lookup_error) != OK) return TerminalType::unknown;
  const char* cup_text = tigetstr(const_cast<char*>("cup"));
  const bool addressable =
      cup_text != nullptr && cup_text != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return addressable ? TerminalType::usable : TerminalType::cannot_move_cursor;
}

}  // namespace tq27
