#include "memory_source.h"

#include "file_pieces.h"
#include "link/messages.h"
#include "memory/memory_file.h"
#include "memory/memory_row.h"
#include "raw_text.h"

namespace tq27 {
namespace {

// The place of line 1-110: its channel and which data it holds.
struct LinePlace {
  int channel;
  MemoryData data;
};

LinePlace place_of(int line) {
  if (line <= memory_channels) return {line - 1, MemoryData::receive};
  return {line - memory_channels - 1 + first_split_channel, MemoryData::transmit};
}

const RadioAnswer& answer_at(const MemoryBank& bank, LinePlace place) {
  return place.data == MemoryData::receive
             ? bank.receive_answer[static_cast<std::size_t>(place.channel)]
             : bank.transmit_answer_of(place.channel);
}

void check_answers(const MemoryBank& bank, std::string_view what, MemorySource& source) {
  for (int line = 1; line <= memory_file_lines; ++line) {
    const LinePlace place = place_of(line);
    const RadioAnswer& answer = answer_at(bank, place);
    const AnswerReading reading = read_answer(answer, place.channel, place.data);
    if (reading.kind != AnswerReading::Kind::odd) continue;
    source.faults.push_back(
        {line, std::string(what) + " " + std::to_string(line) + " (channel " +
                   channel_text(place.channel) +
                   (place.data == MemoryData::receive ? " receive" : " transmit") +
                   "): " + reading.fault + ": \"" + escaped(answer) + "\""});
  }
}

}  // namespace

MemorySource read_memory_source(std::string_view bytes) {
  MemorySource source;
  if (auto saved = bank_from_saved_file(bytes)) {
    source.bank = std::move(saved->bank);
    source.saved_layout = true;
    if (saved->ambiguous) {
      source.notes.push_back({0, "an answer holds a double quote and a line end, so the lines "
                                 "can be read more than one way; each is taken to end where "
                                 "it first can"});
    }
    check_answers(*source.bank, "line", source);
    return source;
  }
  const std::vector<std::string> fields = loaded_fields(bytes);
  if (fields.size() < static_cast<std::size_t>(memory_file_lines)) {
    source.faults.push_back({0, "holds " + std::to_string(fields.size()) +
                                    " fields where a memory file has 110; Alt L would stop "
                                    "with \"Input past end of file\""});
    return source;
  }
  MemoryBank bank;
  for (int line = 1; line <= memory_file_lines; ++line) {
    const LinePlace place = place_of(line);
    const std::string& field = fields[static_cast<std::size_t>(line - 1)];
    if (place.data == MemoryData::receive) {
      bank.receive_answer[static_cast<std::size_t>(place.channel)] = field;
      bank.mode_label[static_cast<std::size_t>(place.channel)] = memory_mode_label(field);
    } else {
      bank.transmit_answer_of(place.channel) = field;
    }
  }
  source.notes.push_back(
      {0, "not in the layout tq27 saves (110 lines, each an answer in double quotes and CR "
          "LF); its fields are read as Alt L reads them"});
  check_answers(bank, "field", source);
  source.bank = std::move(bank);
  return source;
}

FileBytes read_plain_file(const std::string& path) {
  std::string bytes;
  std::string error;
  if (!read_file_in_pieces(path, [&bytes](std::string_view piece) { bytes.append(piece); }, error)) {
    return FileBytes{std::nullopt, std::move(error)};
  }
  return FileBytes{std::move(bytes), {}};
}

}  // namespace tq27
