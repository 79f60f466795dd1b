#pragma once
// The static status screen: the frame box of two tables, the function-key help and the way
// back to the menu. Drawn once each time the status display starts.

#include "console/console.h"

namespace tq27 {

// Clears the screen and draws every row by line ends from the home position; leaves the
// cursor at row 21, column 1.
void draw_status_screen(Console& console);

}  // namespace tq27
