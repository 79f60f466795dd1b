#include "status/status_display.h"

#include "status/poll_cycle.h"
#include "status/status_screen.h"
#include "status/status_state.h"

namespace tq27 {

void status_display(Console& console, RadioLine& line) {
  draw_status_screen(console);
  RadioLine::Use use = line.open(2);
  StatusState state;
  while (poll_cycle(console, use.link(), state) != CycleEnd::leave) {
  }
  use.close();
}

}  // namespace tq27
