#pragma once

namespace tq27::bench {

// tq27 --rigctld with Hamlib clients: a read's latency from the poll and by its own exchange
// against Hamlib's own rigctld on the same simulator, the status display's cycle with clients
// polling, and a set until the radio has it.
void print_shared_radio_table();

}  // namespace tq27::bench
