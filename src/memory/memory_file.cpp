#include "memory/memory_file.h"

#include <algorithm>

#include "link/messages.h"
#include "memory/field_reader.h"
#include "memory/memory_answer.h"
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

bool holds_channels(std::string_view bytes) {
  const LoadableFile file = read_loadable_file(bytes);
  return std::any_of(file.fields.begin(), file.fields.end(),
                     [](const std::string& field) { return !field.empty(); });
}

void save_memory_file(const MemoryBank& bank, const FileSystemCalls& calls,
                      const std::string& path) {
  replace_file(path, memory_file_bytes(bank), calls, Backup::keep, holds_channels);
}

std::optional<SavedFileReading> bank_from_saved_file(std::string_view bytes) {
  if (bytes.size() < 4 || bytes.front() != '"' || !bytes.ends_with("\"\r\n")) {
    return std::nullopt;
  }
  const std::string_view inner = bytes.substr(1, bytes.size() - 4);
  // Each line ends at the first line boundary after its start. Any 109 boundaries that do not
  // overlap give the same bytes back when saved; more than 109 places make it ambiguous.
  std::vector<std::size_t> boundaries;
  std::size_t places = 0;
  for (std::size_t at = inner.find(between_lines); at != std::string_view::npos;
       at = inner.find(between_lines, at + 1)) {
    ++places;
    const bool clear_of_last =
        boundaries.empty() || at >= boundaries.back() + between_lines.size();
    if (clear_of_last && boundaries.size() < memory_file_lines - 1) boundaries.push_back(at);
  }
  if (boundaries.size() != memory_file_lines - 1) return std::nullopt;
  SavedFileReading reading;
  reading.ambiguous = places > boundaries.size();
  MemoryBank& bank = reading.bank;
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
  return reading;
}

LinePlace place_of_line(int line) {
  if (line <= memory_channels) return {line - 1, '0'};
  return {line - memory_channels - 1 + first_split_channel, '1'};
}

std::string line_place_text(int line, std::string_view word) {
  const LinePlace place = place_of_line(line);
  return std::string(word) + " " + std::to_string(line) + " (channel " +
         channel_text(place.channel) + (place.bank == '0' ? " receive" : " transmit") + ")";
}

LoadableFile read_loadable_file(FieldReader& reader, bool stop_at_first_fault) {
  LoadableFile file;
  while (file.fields.size() < memory_file_lines) {
    std::optional<std::string> field = reader.next_field();
    if (!field) {
      file.faults.push_back({0, "holds " + std::to_string(file.fields.size()) +
                                    " fields; a load needs 110"});
      break;
    }
    const int line = static_cast<int>(file.fields.size()) + 1;
    const LinePlace place = place_of_line(line);
    std::string why;
    if (reader.dropped_zero_bytes()) {
      why = "holds bytes 0, which a load would drop";
    } else if (!field->empty()) {
      why = memory_answer_fault(*field, place.bank, place.channel);
    }
    file.fields.push_back(std::move(*field));
    if (!why.empty()) {
      file.faults.push_back({line, std::move(why)});
      if (stop_at_first_fault) break;
    }
  }
  return file;
}

LoadableFile read_loadable_file(std::string_view bytes) {
  FieldReader reader(bytes);
  return read_loadable_file(reader, false);
}

}  // namespace tq27
