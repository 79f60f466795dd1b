#pragma once

namespace tq27::bench {

// tq27 --flrig with one flrig client on a kept-alive connection against Debian's flrig 1.4.7
// on a simulator of its own in the same run (scripts/flrig-reference): a read's latency and a
// set's until its answer and until it is on the line; and the status display's cycle with a
// client of each protocol polling. Without flrig or Xvfb only tq27's figures, and why.
void print_flrig_table();

}  // namespace tq27::bench
