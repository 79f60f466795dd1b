#pragma once
// The memory channels in CHIRP's generic CSV layout, the one channel lists are exchanged in:
// one row per channel that holds something, Frequency in MHz with six decimals, the split
// channels 90-99 as Duplex "split" with the transmit frequency as Offset, modes by name. A
// channel whose answers are not ordinary ones keeps them, escaped, on a comment line of its
// own, which CHIRP keeps and writes back where it stood: "#tq27 raw 12 {receive}" for 00-89,
// "#tq27 raw 93 {receive} {transmit}" for 90-99.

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

// A fault of the table, or something it holds that the radio does not keep.
struct TableNote {
  int line = 0;
  int column = 0;            // the field, from 1; 0: the whole line
  std::string column_name;  // its header
  std::string text;
};

struct ImportedTable {
  MemoryBank bank;                // channels the table does not list are empty
  std::vector<TableNote> faults;  // every one found; the bank is not to be used if any
  std::vector<TableNote> notes;   // columns read and not kept (Name, Tone, Comment)
};

// Columns are found by their header (in any case; extra ones ignored). Raw lines may stand
// anywhere, the header's place included. Location 0-99, once each; Frequency in MHz within what the radio tunes; Mode by name; Duplex "", "split", "+"
// or "-" with Offset on 90-99 only ("off": a split channel without transmit data).
ImportedTable import_channel_csv(std::string_view bytes);

// "line 7, column 3 (Frequency): ..." in printable ASCII.
std::string describe(const TableNote& note);

}  // namespace tq27
