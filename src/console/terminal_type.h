#pragma once
// What the terminfo database says about the terminal named by TERM, asked before ncurses takes
// the terminal over (which already writes to it).

namespace tq27 {

enum class TerminalType {
  unknown,            // TERM unset, or not in the database
  cannot_move_cursor,  // a dumb or hard-copy terminal: no cursor addressing
  usable,
};

// fd: the terminal the screen goes to.
TerminalType look_up_terminal_type(int fd);

}  // namespace tq27
