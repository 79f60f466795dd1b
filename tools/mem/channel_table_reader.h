#pragma once
// Reading a channel table into an ImportedTable piece by piece, as a file is read: the
// header's columns, every row and raw line, the faults with their line and column, and notes
// on what the radio does not keep. What it holds is bounded by the 100 channels and the
// longest record, not by the file.

#include <memory>
#include <string>
#include <string_view>

#include "channel_csv.h"
#include "csv_table.h"

namespace tq27 {

class ChannelTableReader {
 public:
  ChannelTableReader();
  ~ChannelTableReader();
  ChannelTableReader(const ChannelTableReader&) = delete;
  ChannelTableReader& operator=(const ChannelTableReader&) = delete;

  // The next bytes of the file, in pieces of any size.
  void feed(std::string_view bytes);
  // The end of the file: the table, every channel it does not list empty.
  ImportedTable finish();

 private:
  class Rows;
  std::unique_ptr<Rows> rows_;
  CsvReader csv_;
  std::string head_;  // the first bytes, until a spreadsheet's BOM is ruled in or out
  bool past_bom_ = false;
};

}  // namespace tq27
