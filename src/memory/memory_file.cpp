#include "memory/memory_file.h"

#include "memory/field_reader.h"
#include "memory/memory_bank.h"

namespace tq27 {

namespace {

void append_line(std::string& bytes, const RadioAnswer& answer) {
  // The answer goes in unchanged: no byte doubled, dropped or translated.
  bytes += '"';
  bytes += answer;
  bytes += "\"\r\n";
}

// A line's end and the next line's opening quote.
constexpr std::string_view between_lines = "\"\r\n\"";

}  // namespace

std::string memory_file_bytes(const MemoryBank& bank) {
  std::string bytes;
  for (const RadioAnswer& answer : bank.receive_answer) append_line(bytes, answer);
  for (const RadioAnswer& answer : bank.transmit_answer) append_line(bytes, answer);
  return bytes;
}

void save_memory_file(const MemoryBank& bank, const FileSystemCalls& calls,
                      const std::string& path) {
  replace_file(path, memory_file_bytes(bank), calls);
}

std::optional<MemoryBank> bank_from_saved_file(std::string_view bytes) {
  if (bytes.size() < 4 || bytes.front() != '"' || !bytes.ends_with("\"\r\n")) {
    return std::nullopt;
  }
  const std::string_view inner = bytes.substr(1, bytes.size() - 4);
  // The lines are unambiguous when the inner text holds exactly the 109 line boundaries, none
  // of them overlapping another.
  std::vector<std::size_t> boundaries;
  for (std::size_t at = inner.find(between_lines); at != std::string_view::npos;
       at = inner.find(between_lines, at + 1)) {
    boundaries.push_back(at);
    if (boundaries.size() > memory_file_lines - 1) return std::nullopt;
  }
  if (boundaries.size() != memory_file_lines - 1) return std::nullopt;
  for (std::size_t i = 1; i < boundaries.size(); ++i) {
    if (boundaries[i] < boundaries[i - 1] + between_lines.size()) return std::nullopt;
  }
  MemoryBank bank;
  std::size_t from = 0;
  for (int line = 0; line < memory_file_lines; ++line) {
    const std::size_t to =
        line + 1 < memory_file_lines ? boundaries[static_cast<std::size_t>(line)] : inner.size();
    const std::string answer(inner.substr(from, to - from));
    from = to + between_lines.size();
    if (line < memory_channels) {
      bank.receive_answer[static_cast<std::size_t>(line)] = answer;
      bank.mode_label[static_cast<std::size_t>(line)] = memory_mode_label(answer);
    } else {
      bank.transmit_answer_of(line - memory_channels + first_split_channel) = answer;
    }
  }
  return bank;
}

std::vector<std::string> loaded_fields(std::string_view bytes) {
  FieldReader reader(bytes);
  std::vector<std::string> fields;
  while (fields.size() < memory_file_lines) {
    std::optional<std::string> field = reader.next_field();
    if (!field) break;
    fields.push_back(std::move(*field));
  }
  return fields;
}

}  // namespace tq27
