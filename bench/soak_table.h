#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tq27::bench {

// The radio the soak runs against: the simulator's options, and how the table names them.
struct SoakRadio {
  std::vector<std::string> sim_args;
  std::string words;
};

// tq27 --rigctld --flrig for `length` with eight clients as a station runs them (two
// WSJT-X-like pollers at 1 Hz, an fldigi-like one through flrig at 4 Hz, a logger, two setters
// at 10 Hz that read back what they set, one through each protocol, one keying for two seconds
// every 15 s, one connecting anew every second), half of it at the main menu and half at the
// status display, then a read-out and a load with them still at it: the requests, the answers
// out of step (another request's answer, or a read after the client's own set giving a
// frequency from before it), the refusals and whether their commands reached the radio, the
// cycle's pace, the resident memory, the read-out's damaged channels and whether the load is
// exact.
void print_soak_table(std::chrono::seconds length, const SoakRadio& radio);

}  // namespace tq27::bench
