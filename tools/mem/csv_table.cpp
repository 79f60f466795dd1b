#include "csv_table.h"

#include <csv.h>

namespace tq27 {
namespace {

// What the parser's callbacks build, with the position of every byte fed to it.
struct Reading {
  CsvTable table;
  CsvRecord record;
  int line = 1;
  int record_line = 0;  // 0 until the record's first byte
  bool record_begun = false;

  void field(const void* bytes, std::size_t size) {
    record.cells.emplace_back(static_cast<const char*>(bytes), size);
  }
  void end_of_record() {
    record.line = record_line;
    table.records.push_back(std::move(record));
    record = {};
    record_begun = false;
  }
};

void on_field(void* bytes, std::size_t size, void* reading) {
  static_cast<Reading*>(reading)->field(bytes, size);
}

void on_record(int, void* reading) { static_cast<Reading*>(reading)->end_of_record(); }

bool needs_quotes(std::string_view cell) {
  if (cell.empty()) return false;
  if (cell.front() == ' ' || cell.front() == '\t' || cell.back() == ' ' || cell.back() == '\t') {
    return true;
  }
  return cell.find_first_of(",\"\r\n") != std::string_view::npos;
}

// The parser, freed however the reading ends.
class Parser {
 public:
  Parser() { ok_ = csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) == 0; }
  ~Parser() {
    if (ok_) csv_free(&parser_);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  bool ok() const { return ok_; }
  csv_parser* get() { return &parser_; }

 private:
  csv_parser parser_{};
  bool ok_ = false;
};

}  // namespace

CsvTable read_csv(std::string_view bytes) {
  Reading reading;
  Parser parser;
  if (!parser.ok()) {
    reading.table.fault = CsvFault{1, 1, "out of memory"};
    return reading.table;
  }
  // One byte at a time, so that a quoting error is known to the line; a channel list is a few
  // kilobytes.
  for (const char c : bytes) {
    const bool line_end = c == '\n' || c == '\r';
    if (!reading.record_begun && !line_end) {
      reading.record_begun = true;
      reading.record_line = reading.line;
    }
    if (csv_parse(parser.get(), &c, 1, on_field, on_record, &reading) != 1) {
      reading.table.fault = CsvFault{reading.line, static_cast<int>(reading.record.cells.size()) + 1,
                                     csv_error(parser.get()) == CSV_EPARSE
                                         ? "quoting error: a double quote out of place"
                                         : csv_strerror(csv_error(parser.get()))};
      return reading.table;
    }
    if (c == '\n') ++reading.line;
  }
  if (csv_fini(parser.get(), on_field, on_record, &reading) != 0) {
    reading.table.fault = CsvFault{reading.record_line,
                                   static_cast<int>(reading.record.cells.size()) + 1,
                                   "quoting error: a quoted field is never closed"};
  }
  return reading.table;
}

std::string csv_record(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    const std::string& cell = cells[i];
    if (!needs_quotes(cell)) {
      line += cell;
      continue;
    }
    std::string quoted(cell.size() * 2 + 2, '\0');
    quoted.resize(csv_write(quoted.data(), quoted.size(), cell.data(), cell.size()));
    line += quoted;
  }
  return line + "\r\n";
}

}  // namespace tq27
