// The memory file's field reader on arbitrary bytes: it must end, give the same fields
// whether the file comes whole or in small pieces, and never let a byte 0 or 26 through.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "memory/field_reader.h"

namespace {

std::vector<std::string> read_all(tq27::FieldReader& reader, std::size_t limit) {
  std::vector<std::string> fields;
  while (auto field = reader.next_field()) {
    fields.push_back(std::move(*field));
    // Every field takes at least one byte of the file.
    if (fields.size() > limit) std::abort();
  }
  if (reader.next_field()) std::abort();  // the end stays
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  tq27::FieldReader whole(bytes);
  const std::vector<std::string> fields = read_all(whole, size);

  // The same bytes in pieces of 1 to 7 bytes, the piece size taken from the first byte.
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 7;
  std::size_t at = 0;
  tq27::FieldReader pieces([&](char* buffer, std::size_t room) {
    std::size_t n = piece < room ? piece : room;
    if (n > size - at) n = size - at;
    bytes.copy(buffer, n, at);
    at += n;
    return n;
  });
  if (read_all(pieces, size) != fields) std::abort();

  for (const std::string& field : fields) {
    if (field.find('\0') != std::string::npos) std::abort();
    if (field.find('\x1A') != std::string::npos) std::abort();
  }
  return 0;
}
