#pragma once
// The terminal the operator sits at, for the screen and for what is said after it: stdout when
// it is a terminal; when stdout is redirected, the controlling terminal (/dev/tty), else the
// terminal the keys come from (stdin). Never a redirected file, which would fill with the
// screen's control sequences.

#include <cstdio>

namespace tq27 {

// The stream to write to, or nullptr when there is no terminal. Anything but stdout was opened
// here and is the caller's to close.
std::FILE* open_operator_terminal();

}  // namespace tq27
