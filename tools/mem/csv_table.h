#pragma once
// Comma-separated values as hams exchange channel lists (RFC 4180: fields in double quotes
// may hold commas, quotes doubled, and line ends), read and written with libcsv. Reading
// keeps where every record stands, so that a fault can be named by line and column, and hands
// each record on as it ends, so that a file is read in pieces of any size.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq27 {

struct CsvRecord {
  int line = 0;  // the file line the record begins on, from 1
  std::vector<std::string> cells;
};

struct CsvFault {
  int line = 0;
  int column = 0;  // the field, from 1
  std::string message;
};

// The longest record read: a channel's row is a few dozen bytes, and even a raw line of two
// long answers, escaped, stays far below it. A longer one is a fault, so that memory is
// bounded by this and not by the file.
inline constexpr std::size_t longest_csv_record = 1 << 16;

// Strict reading: a quote inside an unquoted field, anything but a comma or a line end after
// a closing quote, a quoted field the file leaves open and a record longer than
// longest_csv_record are faults, and the first one ends the reading (the records before it
// have been handed on). Blanks around an unquoted field are dropped; blank lines give no
// record.
class CsvReader {
 public:
  explicit CsvReader(std::function<void(CsvRecord&&)> on_record);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next bytes of the file; nothing more is read after a fault.
  void feed(std::string_view bytes);
  // The end of the file: the last record handed on; the fault that ended the reading, if any.
  std::optional<CsvFault> finish();

 private:
  struct Parsing;
  std::unique_ptr<Parsing> parsing_;
};

struct CsvTable {
  std::vector<CsvRecord> records;
  std::optional<CsvFault> fault;  // the records before it are kept
};

// A whole file at once.
CsvTable read_csv(std::string_view bytes);

// One record, its cells quoted where they need it, ending in CR LF.
std::string csv_record(const std::vector<std::string>& cells);

}  // namespace tq27
