#include "channel_csv.h"

#include "channel_table_reader.h"
#include "csv_table.h"
#include "memory/memory_row.h"
#include "raw_line.h"
#include "raw_text.h"

namespace tq27 {

const std::vector<std::string> chirp_columns = {
    "Location", "Name", "Frequency", "Duplex",  "Offset",   "Tone",     "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "Mode", "TStep", "Skip", "Comment",
    "URCALL", "RPT1CALL", "RPT2CALL", "DVCODE"};

namespace {

// The cells of a tuned channel's row in chirp_columns' order. Tones and steps get CHIRP's own
// defaults, which the radio has no use for.
std::vector<std::string> row_cells(const MemoryRow& row) {
  std::string duplex;
  std::string offset = megahertz_text(0);
  if (is_split_channel(row.channel) && row.transmit == MemoryRow::Transmit::split) {
    duplex = "split";
    offset = megahertz_text(row.transmit_hz);
  } else if (is_split_channel(row.channel) && row.transmit == MemoryRow::Transmit::none) {
    duplex = "off";
  }
  const std::string mode(mode_name(row.receive.mode_digit).value_or(""));
  return {std::to_string(row.channel), "", megahertz_text(row.receive.hz), duplex, offset, "",
          "88.5", "88.5", "023", "NN", mode, "5.00", "", "", "", "", "", ""};
}

}  // namespace

std::string channel_csv(const MemoryBank& bank) {
  std::string csv = csv_record(chirp_columns);
  for (int channel = 0; channel < memory_channels; ++channel) {
    const MemoryRow row = memory_row(bank, channel);
    if (row.kind == MemoryRow::Kind::empty) continue;
    csv += csv_record(row.kind == MemoryRow::Kind::raw ? std::vector<std::string>{raw_line(row)}
                                                       : row_cells(row));
  }
  return csv;
}

int raw_line_channels(const MemoryBank& bank) {
  int count = 0;
  for (int channel = 0; channel < memory_channels; ++channel) {
    if (memory_row(bank, channel).kind == MemoryRow::Kind::raw) ++count;
  }
  return count;
}

ImportedTable import_channel_csv(std::string_view bytes) {
  ChannelTableReader reader;
  reader.feed(bytes);
  return reader.finish();
}

std::string describe(const TableNote& note) {
  std::string text;
  if (note.line > 0) text += "line " + std::to_string(note.line);
  if (note.column > 0) {
    text += ", column " + std::to_string(note.column);
    if (!note.column_name.empty()) text += " (" + printable(note.column_name) + ")";
  }
  if (!text.empty()) text += ": ";
  return text + note.text;
}

}  // namespace tq27
