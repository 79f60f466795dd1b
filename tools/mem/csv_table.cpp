#include "csv_table.h"

#include <csv.h>

#include <algorithm>

namespace tq27 {
namespace {

bool needs_quotes(std::string_view cell) {
  if (cell.empty()) return false;
  if (cell.front() == ' ' || cell.front() == '\t' || cell.back() == ' ' || cell.back() == '\t') {
    return true;
  }
  return cell.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

// The parser and what its callbacks build, with the line every byte fed to it stands on.
struct CsvReader::Parsing {
  std::function<void(CsvRecord&&)> hand_on;
  csv_parser parser{};
  bool parser_ok = false;
  std::optional<CsvFault> fault;
  CsvRecord record;
  int line = 1;
  bool record_begun = false;   // a byte of the record has been fed
  std::size_t record_bytes = 0;  // fed since the record began
  bool after_cr = false;         // the last piece ended in CR

  void field(const void* bytes, std::size_t size) {
    record.cells.emplace_back(static_cast<const char*>(bytes), size);
  }
  void end_of_record() {
    hand_on(std::move(record));
    record = {};
    record_begun = false;
  }
  static void on_field(void* bytes, std::size_t size, void* parsing) {
    static_cast<Parsing*>(parsing)->field(bytes, size);
  }
  static void on_record(int, void* parsing) { static_cast<Parsing*>(parsing)->end_of_record(); }

  void fail(int at_line, std::string message) {
    fault = CsvFault{at_line, static_cast<int>(record.cells.size()) + 1, std::move(message)};
  }

  // A piece on one line: nothing after its line end, if it has one.
  void parse(std::string_view piece) {
    if (!record_begun && piece.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      record_begun = true;
      record.line = line;
      record_bytes = 0;
    }
    if (record_begun) record_bytes += piece.size();
    if (record_bytes > longest_csv_record) {
      fail(record.line, "a record longer than " + std::to_string(longest_csv_record) +
                            " bytes; no channel's row or raw line is that long");
      return;
    }
    if (csv_parse(&parser, piece.data(), piece.size(), on_field, on_record, this) != piece.size()) {
      fail(line, csv_error(&parser) == CSV_EPARSE ? "quoting error: a double quote out of place"
                                                  : csv_strerror(csv_error(&parser)));
      return;
    }
    // CR LF, CR alone and LF alone each end a line.
    if (piece.back() == '\r' || (piece.back() == '\n' && !(piece.size() == 1 && after_cr))) ++line;
    after_cr = piece.back() == '\r';
  }
};

CsvReader::CsvReader(std::function<void(CsvRecord&&)> on_record)
    : parsing_(std::make_unique<Parsing>()) {
  parsing_->hand_on = std::move(on_record);
  parsing_->parser_ok = csv_init(&parsing_->parser, CSV_STRICT | CSV_STRICT_FINI) == 0;
  if (!parsing_->parser_ok) parsing_->fail(1, "out of memory");
}

CsvReader::~CsvReader() {
  if (parsing_->parser_ok) csv_free(&parsing_->parser);
}

void CsvReader::feed(std::string_view bytes) {
  // In pieces that end at a line end, so that a fault is known to the line, and that are
  // short enough that a record too long is found before the parser holds it.
  constexpr std::size_t longest_piece = 4096;
  while (!bytes.empty() && !parsing_->fault) {
    const std::size_t line_end = bytes.find_first_of("\r\n");
    const std::size_t size = std::min(
        line_end == std::string_view::npos ? bytes.size() : line_end + 1, longest_piece);
    parsing_->parse(bytes.substr(0, size));
    bytes.remove_prefix(size);
  }
}

std::optional<CsvFault> CsvReader::finish() {
  Parsing& p = *parsing_;
  if (!p.fault && csv_fini(&p.parser, Parsing::on_field, Parsing::on_record, &p) != 0) {
    p.fail(p.record.line, "quoting error: a quoted field is never closed");
  }
  return p.fault;
}

CsvTable read_csv(std::string_view bytes) {
  CsvTable table;
  CsvReader reader([&table](CsvRecord&& record) { table.records.push_back(std::move(record)); });
  reader.feed(bytes);
  table.fault = reader.finish();
  return table;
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
