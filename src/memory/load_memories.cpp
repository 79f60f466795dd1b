#include "memory/load_memories.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "link/messages.h"
#include "link/pause_counts.h"
#include "link/radio_commands.h"
#include "memory/field_reader.h"
#include "memory/memory_file.h"
#include "memory/plain_file.h"

namespace tq27 {
namespace {

constexpr int progress_row = 15;

// The file's 110 fields, read whole and checked before anything is written to the radio, so
// that a load writes the whole file or nothing. A file that fails is refused with the first
// fault: "Input past end of file" when it is short, "Illegal function call" (a value the
// memory write cannot take) for a damaged entry; the host detail names the line and why.
std::vector<std::string> sound_memory_file() {
  PlainFile file(memory_file_name);
  FieldReader reader([&file](char* buffer, std::size_t size) { return file.read(buffer, size); });
  LoadableFile loadable = read_loadable_file(reader, true);
  if (loadable.faults.empty()) return std::move(loadable.fields);
  const FieldFault& fault = loadable.faults.front();
  const std::string refused = "; nothing was written to the radio";
  if (fault.line == 0) {
    throw Failure(ErrorCode::input_past_end_of_file, Module::memory,
                  file_location(memory_file_name) + " " + fault.why + refused);
  }
  const std::string& field = loadable.fields.back();
  constexpr std::size_t shown = 40;
  const std::string quoted = "\"" + field.substr(0, shown) + (field.size() > shown ? "\"..." : "\"");
  throw Failure(ErrorCode::illegal_function_call, Module::memory,
                file_location(memory_file_name) + ", " + line_place_text(fault.line) + ": " +
                    fault.why + ": " + quoted + refused);
}

// The channels of file lines from..to (counted from 0, to excluded) in the operator's words:
// "channels 00-41 and the transmit data of 90-93", "channel 07", "nothing".
std::string lines_text(std::size_t from, std::size_t to) {
  std::vector<std::string> parts;
  const auto range = [&parts](std::size_t first, std::size_t last, const char* one,
                              const char* more) {
    std::string text = (first == last ? one : more) + channel_text(static_cast<int>(first));
    if (last > first) text += "-" + channel_text(static_cast<int>(last));
    parts.push_back(text);
  };
  constexpr std::size_t receive_lines = memory_channels;
  constexpr std::size_t transmit_offset = memory_channels - first_split_channel;
  if (from < std::min(to, receive_lines)) {
    range(from, std::min(to, receive_lines) - 1, "channel ", "channels ");
  }
  if (std::max(from, receive_lines) < to) {
    range(std::max(from, receive_lines) - transmit_offset, to - 1 - transmit_offset,
          "the transmit data of ", "the transmit data of ");
  }
  if (parts.empty()) return "nothing";
  return parts.size() == 1 ? parts[0] : parts[0] + " and " + parts[1];
}

// A failure in the middle of a load (the radio gone, its handshake off) passes out with how
// far the load got, for the operator to see on stderr once the terminal is back. The write
// under way when it failed may have reached the radio in part.
Failure with_load_progress(const Failure& failure, std::size_t written, bool writing) {
  const std::size_t lines = memory_file_lines;
  std::string detail = failure.host_detail();
  if (!detail.empty()) detail += "; ";
  detail += "the load had written " + lines_text(0, written);
  const std::size_t not_begun = writing ? written + 1 : written;
  if (writing) detail += ", was writing " + lines_text(written, not_begun);
  if (not_begun < lines) detail += ", and had not written " + lines_text(not_begun, lines);
  if (failure.code() == ErrorCode::file_system) {
    return Failure(failure.what(), failure.module(), detail);
  }
  return Failure(failure.code(), failure.module(), detail);
}

// A memory answer's mode digit "0" (an empty channel) shows
// as three lines, any digit ModeTable does not know leaves the label of the line before.
void carry_mode_label(std::string_view text, std::string& label) {
  const std::string digit = character_at(text, memory_layout::mode);
  if (digit == "0") {
    label = no_mode_label;
  } else if (auto known = ModeTable::label(digit)) {
    label = *known;
  }
}

// The row is written in place and never blanked: a shorter row leaves the tail of the one
// before. Only fixed pieces of the text are shown, so a long field cannot stretch the row.
void show_progress(Console& console, int column, std::string_view title, std::string_view text,
                   std::string_view label) {
  console.locate(progress_row, column);
  console.print(title);
  console.print(characters(text, memory_layout::channel));
  console.print("    ");
  console.print(memory_frequency_text(text));
  console.print("   ");
  console.print_line(label);
}

struct LoadPass {
  int first_channel;
  int last_channel;
  int column;
  std::string_view title;
};

// Receive data of channels 00-99 (file lines 1-100), then the transmit data of the split
// channels 90-99 (lines 101-110).
constexpr LoadPass load_passes[] = {
    {0, 99, 20, "Memory Channel "},
    {90, 99, 15, "Transmit Memory Channel "},
};

}  // namespace

void load_memories(Console& console, RadioLine& line) {
  const std::vector<std::string> fields = sound_memory_file();
  RadioLine::Use use = line.open(1);
  RadioExchange& link = use.link();
  console.clear();

  std::string mode_label;
  std::size_t written = 0;  // fields whose write has gone out
  bool writing = false;     // the next one's is under way
  try {
    for (const LoadPass& pass : load_passes) {
      for (int channel = pass.first_channel; channel <= pass.last_channel; ++channel) {
        const std::string& text = fields[written];
        carry_mode_label(text, mode_label);
        writing = true;
        link.send_line(command::memory_write(text));
        writing = false;
        ++written;
        show_progress(console, pass.column, pass.title, text, mode_label);
        link.settle(pause_counts::memory_write);
      }
    }
  } catch (const Failure& failure) {
    throw with_load_progress(failure, written, writing);
  }

  use.close();
  console.locate(18, 15);
  console.print_line("Memories are now loaded into the radio");
  console.tab(17);
  console.print_line("Press Any Key to Continue");
  console.wait_key();
  console.clear();
}

}  // namespace tq27
