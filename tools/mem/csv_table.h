#pragma once
// Comma-separated values as hams exchange channel lists (RFC 4180: fields in double quotes
// may hold commas, quotes doubled, and line ends), read and written with libcsv. Reading
// keeps where every record stands, so that a fault can be named by line and column.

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

struct CsvTable {
  std::vector<CsvRecord> records;  // blank lines give none
  std::optional<CsvFault> fault;   // a quoting error: the records before it are kept
};

// Strict reading: a quote inside an unquoted field, anything but a comma or a line end after
// a closing quote, and a quoted field the file leaves open are quoting errors. Blanks around
// an unquoted field are dropped.
CsvTable read_csv(std::string_view bytes);

// One record, its cells quoted where they need it, ending in CR LF.
std::string csv_record(const std::vector<std::string>& cells);

}  // namespace tq27
