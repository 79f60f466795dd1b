#include "channel_table_reader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "csv_table.h"
#include "memory/memory_row.h"
#include "raw_line.h"
#include "raw_text.h"

namespace tq27 {
namespace {

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A cell's text for a message: printable, and not endless.
std::string quoted(std::string_view cell) {
  std::string text = printable(cell.substr(0, 40));
  if (cell.size() > 40) text += "...";
  return "\"" + text + "\"";
}

// The columns of the header, by lower-case name.
class Columns {
 public:
  explicit Columns(const std::vector<std::string>& header) : header_(header) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      const std::string name = lower(trimmed(header[i]));
      if (!index_.contains(name)) index_[name] = static_cast<int>(i);
    }
  }
  // The field number from 1, or 0 when the header has no such column.
  int find(const std::string& name) const {
    const auto at = index_.find(lower(name));
    return at == index_.end() ? 0 : at->second + 1;
  }
  std::string name(int column) const {
    return column >= 1 && static_cast<std::size_t>(column) <= header_.size()
               ? trimmed(header_[static_cast<std::size_t>(column - 1)])
               : std::string{};
  }

 private:
  std::vector<std::string> header_;
  std::map<std::string, int> index_;
};

class TableReader {
 public:
  explicit TableReader(ImportedTable& out) : out_(out) {}

  void read(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // a spreadsheet's BOM
    const CsvTable table = read_csv(bytes);
    bool have_header = false;
    for (const CsvRecord& record : table.records) {
      if (is_comment(record)) {
        // CHIRP writes a comment line back after the channel before it, or before the
        // header when none stands before it.
        read_raw_line(record);
      } else if (!have_header) {
        have_header = true;
        read_header(record);
      } else if (location_ && frequency_ && mode_) {
        read_row(record);
      }
    }
    if (!have_header && !table.fault) fault(1, 0, "no header line (Location,Name,Frequency,...)");
    if (table.fault) fault(table.fault->line, table.fault->column, table.fault->message);
    note_ignored("Name", name_lines_, "the radio keeps no channel names");
    note_ignored("Tone", tone_lines_, "the radio keeps no tones");
    note_ignored("Comment", comment_lines_, "the radio keeps no comments");
  }

 private:
  void read_header(const CsvRecord& header) {
    columns_.emplace(header.cells);
    header_line_ = header.line;
    location_ = required("Location");
    frequency_ = required("Frequency");
    mode_ = required("Mode");
    duplex_ = columns_->find("Duplex");
    offset_ = columns_->find("Offset");
    comment_ = columns_->find("Comment");
    name_ = columns_->find("Name");
    tone_ = columns_->find("Tone");
  }

  // A channel kept as the radio answered: "#tq27 raw LOCATION {receive}[ {transmit}]".
  void read_raw_line(const CsvRecord& record) {
    const std::string text = trimmed(record.cells.front());
    if (!text.starts_with(raw_mark)) return;  // any other comment
    const int line = record.line;
    const auto raw = parse_raw_line(text);
    bool one_cell = true;  // a spreadsheet may add empty cells after it
    for (std::size_t i = 1; i < record.cells.size(); ++i) {
      one_cell = one_cell && trimmed(record.cells[i]).empty();
    }
    if (!raw || !one_cell) {
      fault(line, 0, "a raw line that does not read: " + quoted(text));
      return;
    }
    const std::optional<int> channel = read_location(raw->location, line, 0);
    if (!channel) return;
    if (raw->transmit.has_value() != is_split_channel(*channel)) {
      fault(line, 0,
            is_split_channel(*channel)
                ? "a split channel's raw line holds two answers, {receive} {transmit}"
                : "a raw line below channel 90 holds one answer, {receive}");
      return;
    }
    MemoryRow row;
    row.channel = *channel;
    row.kind = MemoryRow::Kind::raw;
    row.receive_answer = raw->receive;
    row.transmit_answer = raw->transmit.value_or("");
    store_row(out_.bank, row);
  }

  static bool is_comment(const CsvRecord& record) {
    return !record.cells.empty() && record.cells.front().starts_with('#');
  }

  int required(const char* name) {
    const int column = columns_->find(name);
    if (column == 0) fault(header_line_, 0, std::string("no ") + name + " column in the header");
    return column;
  }

  void fault(int line, int column, std::string text) {
    out_.faults.push_back({line, column, columns_ ? columns_->name(column) : "", std::move(text)});
  }

  std::string cell(const CsvRecord& record, int column) const {
    if (column == 0 || static_cast<std::size_t>(column) > record.cells.size()) return {};
    return trimmed(record.cells[static_cast<std::size_t>(column - 1)]);
  }

  void read_row(const CsvRecord& record) {
    bool blank = true;
    for (const std::string& c : record.cells) blank = blank && trimmed(c).empty();
    if (blank) return;
    const int line = record.line;
    const std::size_t faults_before = out_.faults.size();
    const std::optional<int> channel = read_location(cell(record, location_), line, location_);
    if (!channel) return;
    MemoryRow row;
    row.channel = *channel;
    read_tuned_row(record, row);
    if (!cell(record, comment_).empty()) comment_lines_.push_back(line);
    if (!cell(record, name_).empty()) name_lines_.push_back(line);
    if (!cell(record, tone_).empty()) tone_lines_.push_back(line);
    if (out_.faults.size() == faults_before) store_row(out_.bank, row);
  }

  std::optional<int> read_location(const std::string& text, int line, int column) {
    if (text.empty()) {
      fault(line, column, "no Location");
      return std::nullopt;
    }
    int channel = 0;
    for (const char c : text) {
      if (c < '0' || c > '9' || text.size() > 3) {
        fault(line, column, "malformed number " + quoted(text) + "; a Location is 0-99");
        return std::nullopt;
      }
      channel = channel * 10 + (c - '0');
    }
    if (channel >= memory_channels) {
      fault(line, column, "Location " + text + " is not a memory channel (0-99)");
      return std::nullopt;
    }
    if (const auto seen = first_line_.find(channel); seen != first_line_.end()) {
      fault(line, column,
            "Location " + text + " again; line " + std::to_string(seen->second) + " has it");
      return std::nullopt;
    }
    first_line_[channel] = line;
    return channel;
  }

  std::optional<std::uint64_t> read_frequency(const CsvRecord& record, int column,
                                              std::string_view what) {
    const std::string text = cell(record, column);
    const int line = record.line;
    if (text.empty()) {
      fault(line, column, "no " + std::string(what));
      return std::nullopt;
    }
    const auto hz = parse_megahertz(text);
    if (!hz) {
      fault(line, column,
            "malformed number " + quoted(text) + "; write MHz with at most 6 decimals, as 14.250000");
      return std::nullopt;
    }
    if (*hz < lowest_tuned_hz || *hz > highest_tuned_hz) {
      fault(line, column,
            text + " MHz is outside what the TS-440S tunes (0.100000-30.000000 MHz)");
      return std::nullopt;
    }
    return hz;
  }

  void read_tuned_row(const CsvRecord& record, MemoryRow& row) {
    const int line = record.line;
    row.kind = MemoryRow::Kind::tuned;
    const auto hz = read_frequency(record, frequency_, "Frequency");
    const std::string mode_text = cell(record, mode_);
    const auto digit = mode_digit(mode_text);
    if (!digit) {
      fault(line, mode_,
            "unknown mode " + quoted(mode_text) + "; the radio has LSB, USB, CW, FM, AM, FSK");
    }
    if (!hz || !digit) return;
    row.receive = {*hz, *digit};

    const std::string duplex = lower(cell(record, duplex_));
    const bool split_channel = is_split_channel(row.channel);
    if (duplex.empty()) {
      row.transmit = MemoryRow::Transmit::same;
      return;
    }
    if (duplex == "off") {
      if (!split_channel) {
        fault(line, duplex_, "Duplex off below channel 90: only 90-99 hold transmit data");
      }
      row.transmit = MemoryRow::Transmit::none;
      return;
    }
    if (duplex != "split" && duplex != "+" && duplex != "-") {
      fault(line, duplex_,
            "unknown Duplex " + quoted(cell(record, duplex_)) + "; use split, +, - or nothing");
      return;
    }
    std::optional<std::uint64_t> transmit_hz;
    if (duplex == "split") {
      transmit_hz = read_frequency(record, offset_, "Offset (the transmit frequency)");
    } else {
      const std::string text = cell(record, offset_);
      const auto offset = parse_megahertz(text);
      if (!offset) {
        fault(line, offset_, "malformed number " + quoted(text) + " as Offset");
        return;
      }
      const std::uint64_t to = duplex == "+" ? *hz + *offset : (*offset > *hz ? 0 : *hz - *offset);
      if (to < lowest_tuned_hz || to > highest_tuned_hz) {
        fault(line, offset_,
              "transmits on " + megahertz_text(to) +
                  " MHz, outside what the TS-440S tunes (0.100000-30.000000 MHz)");
        return;
      }
      transmit_hz = to;
    }
    if (!transmit_hz) return;
    if (*transmit_hz == *hz) {
      row.transmit = MemoryRow::Transmit::same;
      return;
    }
    if (!split_channel) {
      fault(line, duplex_,
            "a split on channel " + std::to_string(row.channel) +
                ": only channels 90-99 hold a transmit frequency of their own");
      return;
    }
    row.transmit = MemoryRow::Transmit::split;
    row.transmit_hz = *transmit_hz;
  }

  void note_ignored(const char* column, const std::vector<int>& lines, const char* why) {
    if (lines.empty()) return;
    std::string text = std::string(column) + " ignored on " + std::to_string(lines.size()) +
                       (lines.size() == 1 ? " row" : " rows") + " (first on line " +
                       std::to_string(lines.front()) + "): " + why;
    out_.notes.push_back({0, 0, "", text});
  }

  ImportedTable& out_;
  std::optional<Columns> columns_;
  int header_line_ = 1;
  int location_ = 0, frequency_ = 0, mode_ = 0, duplex_ = 0, offset_ = 0, comment_ = 0;
  int name_ = 0, tone_ = 0;
  std::map<int, int> first_line_;
  std::vector<int> name_lines_, tone_lines_, comment_lines_;
};

}  // namespace

void read_channel_table(std::string_view bytes, ImportedTable& out) { TableReader(out).read(bytes); }

}  // namespace tq27
