#include "memory_source.h"

#include "base/failure.h"
#include "memory/memory_file.h"
#include "memory/memory_row.h"
#include "memory/plain_file.h"
#include "raw_text.h"

namespace tq27 {
namespace {

MemoryData data_of(const LinePlace& place) {
  return place.bank == '0' ? MemoryData::receive : MemoryData::transmit;
}

const RadioAnswer& answer_at(const MemoryBank& bank, LinePlace place) {
  return place.bank == '0' ? bank.receive_answer[static_cast<std::size_t>(place.channel)]
                           : bank.transmit_answer_of(place.channel);
}

// What a load refuses is a fault, by the load's own rule; the lines at fault. Alt L stops at
// the first, and the first says with which report: "Input past end of file" for a file short
// of fields, "Illegal function call" for a damaged one (a line feed ends no field, so a file
// with bare line feeds is one damaged field long before it runs short).
std::vector<bool> tell_faults(const LoadableFile& loadable, std::string_view what,
                              MemorySource& source) {
  std::vector<bool> faulty(memory_file_lines + 1, false);
  for (const FieldFault& fault : loadable.faults) {
    const bool first = &fault == &loadable.faults.front();
    if (fault.line == 0) {
      source.faults.push_back(
          {0, fault.why + (first ? "; Alt L would stop with \"Input past end of file\"" : "")});
      continue;
    }
    const std::string& field = loadable.fields[static_cast<std::size_t>(fault.line - 1)];
    source.faults.push_back(
        {fault.line, line_place_text(fault.line, what) + ": " + fault.why + ": \"" +
                         escaped(field) + "\"" +
                         (first ? "; Alt L would stop here with \"Illegal function call\"" : "")});
    faulty[static_cast<std::size_t>(fault.line)] = true;
  }
  return faulty;
}

// A whole answer that is still no ordinary one (an empty channel's is ordinary), and an empty
// entry: a load writes each as it stands, and export keeps it as it came.
void note_odd_answers(const MemoryBank& bank, const std::vector<bool>& faulty,
                      std::string_view what, MemorySource& source) {
  for (int line = 1; line <= memory_file_lines; ++line) {
    // This line already has a fault that quotes its text, so a second remark would only repeat it.
    if (faulty[static_cast<std::size_t>(line)]) continue;
    const LinePlace place = place_of_line(line);
    const RadioAnswer& answer = answer_at(bank, place);
    const AnswerReading reading = read_answer(answer, place.channel, data_of(place));
    if (reading.kind != AnswerReading::Kind::odd) continue;
    source.unusual.push_back({line, line_place_text(line, what) + ": " + reading.fault +
                                        ": \"" + escaped(answer) + "\""});
  }
}

}  // namespace

MemorySource read_memory_source(std::string_view bytes) {
  MemorySource source;
  const LoadableFile loadable = read_loadable_file(bytes);
  if (auto saved = bank_from_saved_file(bytes)) {
    source.bank = std::move(saved->bank);
    source.saved_layout = true;
    if (saved->ambiguous) {
      source.notes.push_back({0, "an answer holds a double quote and a line end, so the lines "
                                 "can be read more than one way; each is taken to end where "
                                 "it first can"});
    }
    // tell_faults does two jobs here: it fills source.faults, and the flags it returns keep those
    // same lines out of source.unusual.
    note_odd_answers(*source.bank, tell_faults(loadable, "line", source), "line", source);
    return source;
  }
  const std::vector<bool> faulty = tell_faults(loadable, "field", source);
  // The loop below reads one field for each line, so a shorter file returns here with no bank, its
  // faults already recorded. Fields beyond the last line are not looked at.
  if (loadable.fields.size() < static_cast<std::size_t>(memory_file_lines)) return source;
  MemoryBank bank;
  for (int line = 1; line <= memory_file_lines; ++line) {
    const LinePlace place = place_of_line(line);
    const std::string& field = loadable.fields[static_cast<std::size_t>(line - 1)];
    if (place.bank == '0') {
      bank.receive_answer[static_cast<std::size_t>(place.channel)] = field;
      // The label comes from the receive answer alone; a split channel's transmit answer does not
      // touch it.
      bank.mode_label[static_cast<std::size_t>(place.channel)] = memory_mode_label(field);
    } else {
      bank.transmit_answer_of(place.channel) = field;
    }
  }
  source.notes.push_back(
      {0, "not in the layout tq27 saves (110 lines, each an answer in double quotes and CR "
          "LF); its fields are read as Alt L reads them"});
  // The remarks are made while the local bank still holds the answers, before it is moved into the
  // result.
  note_odd_answers(bank, faulty, "field", source);
  source.bank = std::move(bank);
  return source;
}

FileBytes read_plain_file(const std::string& path) {
  try {
    return FileBytes{plain_file_bytes(path), {}};
  } catch (const Failure& failure) {
    // A failed read becomes an absent value with a reason, so an empty file, which has bytes of
    // length zero, stays distinct from an unreadable one.
    return FileBytes{std::nullopt, failure.host_detail()};
  }
}

}  // namespace tq27
