#pragma once
// tq27 --rigctld (and --flrig when asked) on a fresh simulator, brought to its main menu, for
// the benchmarks of the shared radio.

#include <cstddef>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace tq27::bench {

struct SharedRun {
  // sim_args: the simulator's options; workdir: the program's folder (a fresh one if empty);
  // with_flrig: flrig's server too, on flrig_port.
  explicit SharedRun(std::vector<std::string> sim_args = {}, std::string workdir = {},
                     bool with_flrig = false);
  ~SharedRun();  // back to the menu and Alt X
  SharedRun(const SharedRun&) = delete;
  SharedRun& operator=(const SharedRun&) = delete;

  // Alt D, and two seconds for the screen to settle on the radio's values.
  void status_display();
  // Alt X from a screen back to the main menu; nothing at the menu itself.
  void back_to_menu();

  e2e::Simulator sim;
  int port;
  int flrig_port = 0;
  e2e::TerminalSession session;
};

// The status poll cycle's period in ms from the simulator's log since byte `from`: its memory
// query, which only the poll sends, once a cycle; 0 with fewer than three cycles.
double cycle_ms_since(const e2e::Simulator& sim, std::size_t from);

}  // namespace tq27::bench
