#pragma once
// The memory read-out against a late radio behind a USB adapter: how long it takes and how
// many lines of the saved PVN440.MEM differ from what the radio holds, by radio delay.

namespace tq27::bench {

// Prints the table (its own header included) on stdout.
void print_late_radio_table();

}  // namespace tq27::bench
