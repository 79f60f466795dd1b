#include "status/status_display.h"

#include "status/poll_cycle.h"
#include "status/status_screen.h"
#include "status/status_state.h"

namespace tq27 {

void status_display(RunState& run) {
  draw_status_screen(run.console);
  RadioLink link(run.link_hooks);
  link.open(run.port_name + ":4800,n,8,2");
  StatusState state;
  while (poll_cycle(run.console, link, state) != CycleEnd::leave) {
  }
}

}  // namespace tq27
