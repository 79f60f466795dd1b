#include "memory/field_reader.h"

#include <utility>

namespace tq27 {
namespace {

constexpr int blank = 32;
constexpr int line_feed = 10;
constexpr int carriage_return = 13;
constexpr int comma = ',';
constexpr int double_quote = '"';
constexpr int end_of_file_byte = 26;
constexpr std::size_t chunk_size = 4096;

}  // namespace

FieldReader::FieldReader(std::string_view bytes) : pending_(bytes) {}

FieldReader::FieldReader(Source source) : source_(std::move(source)) {}

int FieldReader::peek() {
  if (ended_) return end_of_file;
  if (pending_.empty()) {
    if (!source_) {
      ended_ = true;
      return end_of_file;
    }
    std::string chunk(chunk_size, '\0');
    const std::size_t got = source_(chunk.data(), chunk.size());
    if (got == 0) {
      ended_ = true;
      return end_of_file;
    }
    chunk.resize(got < chunk_size ? got : chunk_size);
    buffer_ = std::move(chunk);
    pending_ = buffer_;
  }
  const int byte = static_cast<unsigned char>(pending_.front());
  if (byte == end_of_file_byte) {
    // Whatever follows a byte 26 is never read.
    ended_ = true;
    return end_of_file;
  }
  return byte;
}

void FieldReader::advance() {
  if (!pending_.empty()) pending_.remove_prefix(1);
}

void FieldReader::skip_blanks() {
  while (peek() == blank) advance();
}

void FieldReader::consume_terminator() {
  const int byte = peek();
  if (byte == comma) {
    advance();
  } else if (byte == carriage_return) {
    advance();
    if (peek() == line_feed) advance();
  }
}

std::string FieldReader::quoted_field() {
  advance();  // the opening quote
  std::string field;
  for (int byte = peek(); byte != end_of_file; byte = peek()) {
    advance();
    if (byte == double_quote) break;
    keep(byte, field);
  }
  // Blanks may stand between the closing quote and the comma or line end; any other byte is
  // left to begin the next field.
  skip_blanks();
  consume_terminator();
  return field;
}

std::string FieldReader::unquoted_field() {
  std::string field;
  for (int byte = peek(); byte != end_of_file && byte != comma && byte != carriage_return;
       byte = peek()) {
    advance();
    if (byte != line_feed) keep(byte, field);
  }
  consume_terminator();
  // Leading blanks and tabs go; trailing blanks go, trailing tabs stay.
  const std::size_t first = field.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = field.find_last_not_of(' ');
  return field.substr(first, last - first + 1);
}

void FieldReader::keep(int byte, std::string& field) {
  if (byte == 0) {
    dropped_zero_bytes_ = true;
  } else {
    field.push_back(static_cast<char>(byte));
  }
}

std::optional<std::string> FieldReader::next_field() {
  dropped_zero_bytes_ = false;
  skip_blanks();
  const int byte = peek();
  if (byte == end_of_file) return std::nullopt;
  if (byte == double_quote) return quoted_field();
  return unquoted_field();
}

}  // namespace tq27
