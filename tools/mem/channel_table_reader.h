#pragma once
// Reading a channel table into an ImportedTable: the header's columns, every row and raw line,
// every fault with its line and column, and notes on what the radio does not keep.

#include <string_view>

#include "channel_csv.h"

namespace tq27 {

// Fills out.faults and out.notes, and stores each channel that reads without a fault into
// out.bank (which the caller has made all empty).
void read_channel_table(std::string_view bytes, ImportedTable& out);

}  // namespace tq27
