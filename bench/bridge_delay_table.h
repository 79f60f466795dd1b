#pragma once
// A radio on another computer: what ser2net and socat on 127.0.0.1 add to a memory query's
// exchange, with the README's recipe (chardelay off) and with ser2net's default.

namespace tq27::bench {

// Prints the table (its own header included) on stdout.
void print_bridge_delay_table();

}  // namespace tq27::bench
