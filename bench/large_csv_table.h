#pragma once
// tq27-mem given a large CSV: the memory it holds (bounded by the 100 channels, not by the
// file), how long it takes and how many lines it writes on standard error.

namespace tq27::bench {

// Prints the table (its own header included) on stdout.
void print_large_csv_table();

}  // namespace tq27::bench
