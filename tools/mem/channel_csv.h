#pragma once
// The memory channels in CHIRP's generic CSV layout, the one channel lists are exchanged in:
// one row per channel that holds something, Frequency in MHz with six decimals, the split
// channels 90-99 as Duplex "split" with the transmit frequency as Offset, modes by name. A
// channel whose answers are not ordinary ones keeps them, escaped, on a comment line of its
// own: "#tq27 raw 12 {receive}" for 00-89, "#tq27 raw 93 {receive} {transmit}" for 90-99.
// CHIRP keeps such lines and writes them back where they stood from its 2024 builds on; older
// ones drop them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "memory/memory_bank.h"

namespace tq27 {

// The header CHIRP writes: Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,
// DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE.
extern const std::vector<std::string> chirp_columns;

// Channels 00-99 in order; empty channels are left out, as CHIRP leaves them out.
std::string channel_csv(const MemoryBank& bank);

// How many of them channel_csv puts on raw lines.
int raw_line_channels(const MemoryBank& bank);

// A fault of the table, or something it holds that the radio does not keep.
struct TableNote {
  int line = 0;
  int column = 0;            // the field, from 1; 0: the whole line
  std::string column_name;  // its header
  std::string text;
};

// The faults an ImportedTable keeps; the rest are counted.
inline constexpr std::size_t faults_kept = 20;

struct ImportedTable {
  MemoryBank bank;                // channels the table does not list are empty
  std::vector<TableNote> faults;  // the first found, up to faults_kept, in the file's order
  std::size_t fault_count = 0;    // all found; the bank is not to be used if any
  std::vector<TableNote> notes;   // columns read and not kept (Name, Tone, Skip, Comment)
  bool begins_with_a_header = false;  // its first line but comments begins with Location
};

// Columns are found by their header (in any case; extra ones ignored). Raw lines may stand
// anywhere, the header's place included. Location 0-99, once each; Frequency in MHz within
// what the radio tunes; Mode by name; Duplex "", "split", "+" or "-" with Offset on 90-99 only
// ("off": a split channel without transmit data). A table without a channel, its header alone,
// is a fault. ChannelTableReader (channel_table_reader.h) reads a file in pieces.
ImportedTable import_channel_csv(std::string_view bytes);

// "line 7, column 3 (Frequency): ..." in printable ASCII.
std::string describe(const TableNote& note);

}  // namespace tq27
