#pragma once
// Reads the memory file's text fields one at a time from the front, the way the loader takes
// them: blanks before a field are skipped; a double quote begins a quoted field that keeps its
// commas and line ends and runs to the next double quote; anything else begins an unquoted
// field that runs to a comma or a carriage return. Byte 26 is the end of the file wherever it
// stands; bytes 0 are dropped. Nothing else is changed: a field of any length comes back whole.
//
// Pure: the bytes come from a string or from a source callback; the reader never touches the
// file system and never reads further than the field it returns (and its terminator) needs.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tq27 {

class FieldReader {
 public:
  // Fills up to size bytes of buffer with the file's next bytes and returns how many; 0 at
  // the end of the file. What it throws passes out of next_field.
  using Source = std::function<std::size_t(char* buffer, std::size_t size)>;

  // Over bytes the caller keeps alive for the reader's lifetime.
  explicit FieldReader(std::string_view bytes);
  explicit FieldReader(Source source);

  // The next field, or nullopt when the file ends (or a byte 26 stands) before any byte
  // other than a blank. Once it has given nullopt it gives nullopt again.
  std::optional<std::string> next_field();
  // Whether bytes 0 were dropped from the field next_field gave last: it is then not what the
  // file holds.
  bool dropped_zero_bytes() const { return dropped_zero_bytes_; }

 private:
  static constexpr int end_of_file = -1;

  int peek();  // the next byte (0-255) or end_of_file; byte 26 reads as end_of_file
  void advance();
  void skip_blanks();
  // After a field: a comma, or a carriage return with the line feed after it.
  void consume_terminator();
  // Adds byte to field unless it is a byte 0, which is dropped (and noted).
  void keep(int byte, std::string& field);
  std::string quoted_field();
  std::string unquoted_field();

  Source source_;
  std::string buffer_;
  std::string_view pending_;  // bytes taken from the source (or given) and not yet read
  bool ended_ = false;        // the source is exhausted or a byte 26 was met
  bool dropped_zero_bytes_ = false;
};

}  // namespace tq27
