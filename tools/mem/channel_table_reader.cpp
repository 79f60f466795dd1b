#include "channel_table_reader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "csv_table.h"
#include "link/tuning_range.h"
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

}  // namespace

// The records of a table, one by one, into the table being built.
class ChannelTableReader::Rows {
 public:
  Rows() {
    for (int channel = 0; channel < memory_channels; ++channel) {
      MemoryRow empty;
      empty.channel = channel;
      store_row(out_.bank, empty);
    }
  }

  void read(const CsvRecord& record) {
    if (is_comment(record)) {
      // CHIRP writes a comment line back after the channel before it, or before the
      // header when none stands before it.
      read_raw_line(record);
    } else if (!have_header_) {
      have_header_ = true;
      out_.begins_with_a_header = lower(trimmed(record.cells.front())).starts_with("location");
      read_header(record);
    } else if (location_ && frequency_ && mode_) {
      read_row(record);
    }
  }

  ImportedTable finish(const std::optional<CsvFault>& csv_fault) {
    if (!have_header_ && !csv_fault) fault(1, 0, "no header line (Location,Name,Frequency,...)");
    if (csv_fault) fault(csv_fault->line, csv_fault->column, csv_fault->message);
    if (out_.fault_count == 0 && channels_ == 0) {
      fault(0, 0, "no channel rows or raw lines: the memory file would hold only empty channels");
    }
    note_ignored("Name", name_rows_, "the radio keeps no channel names");
    note_ignored("Tone", tone_rows_, "the radio keeps no tones");
    note_ignored("Skip", skip_rows_, "the radio's memory answers hold no scan skip");
    note_ignored("Comment", comment_rows_, "the radio keeps no comments");
    return std::move(out_);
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
    skip_ = columns_->find("Skip");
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
    store(row);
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
    if (++out_.fault_count > faults_kept) return;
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
    const std::size_t faults_before = out_.fault_count;
    const std::optional<int> channel = read_location(cell(record, location_), line, location_);
    if (!channel) return;
    MemoryRow row;
    row.channel = *channel;
    read_tuned_row(record, row);
    for (auto [column, rows] : {std::pair{comment_, &comment_rows_}, std::pair{name_, &name_rows_},
                                std::pair{tone_, &tone_rows_}, std::pair{skip_, &skip_rows_}}) {
      if (cell(record, column).empty()) continue;
      if (rows->count++ == 0) rows->first_line = line;
    }
    if (out_.fault_count == faults_before) store(row);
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
    if (!in_tuning_range(*hz)) {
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
      if (!in_tuning_range(to)) {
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

  void store(const MemoryRow& row) {
    store_row(out_.bank, row);
    ++channels_;
  }

  // Rows that hold something in a column the radio does not keep.
  struct IgnoredRows {
    std::size_t count = 0;
    int first_line = 0;
  };

  void note_ignored(const char* column, const IgnoredRows& rows, const char* why) {
    if (rows.count == 0) return;
    std::string text = std::string(column) + " ignored on " + std::to_string(rows.count) +
                       (rows.count == 1 ? " row" : " rows") + " (first on line " +
                       std::to_string(rows.first_line) + "): " + why;
    out_.notes.push_back({0, 0, "", text});
  }

  ImportedTable out_;
  bool have_header_ = false;
  std::size_t channels_ = 0;  // rows and raw lines stored
  std::optional<Columns> columns_;
  int header_line_ = 1;
  int location_ = 0, frequency_ = 0, mode_ = 0, duplex_ = 0, offset_ = 0, comment_ = 0;
  int name_ = 0, tone_ = 0, skip_ = 0;
  std::map<int, int> first_line_;
  IgnoredRows name_rows_, tone_rows_, skip_rows_, comment_rows_;
};

ChannelTableReader::ChannelTableReader()
    : rows_(std::make_unique<Rows>()),
      csv_([this](CsvRecord&& record) { rows_->read(record); }) {}

ChannelTableReader::~ChannelTableReader() = default;

void ChannelTableReader::feed(std::string_view bytes) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";  // a spreadsheet's, dropped
  if (!past_bom_) {
    const std::size_t take = std::min(bytes.size(), bom.size() - head_.size());
    head_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (head_.size() < bom.size() && bom.starts_with(head_)) return;  // all taken
    past_bom_ = true;
    if (head_ != bom) csv_.feed(head_);
  }
  csv_.feed(bytes);
}

ImportedTable ChannelTableReader::finish() {
  if (!past_bom_) {
    past_bom_ = true;
    csv_.feed(head_);
  }
  const std::optional<CsvFault> fault = csv_.finish();
  return rows_->finish(fault);
}

}  // namespace tq27
