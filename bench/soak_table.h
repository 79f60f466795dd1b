#pragma once

#include <chrono>

namespace tq27::bench {

// tq27 --rigctld at the status display for `length` with eight clients as a station runs
// them (two WSJT-X-like pollers at 1 Hz, an fldigi-like one at 4 Hz, a logger, two setters at
// 10 Hz, one keying for two seconds every 15 s, one connecting anew every second), then a
// read-out and a load with them still at it: the requests, the answers out of step, the
// refusals and whether their commands reached the radio, the cycle's pace, the resident
// memory, and whether the saved file and the load are exact.
void print_soak_table(std::chrono::seconds length);

}  // namespace tq27::bench
