#pragma once
// The simulator is the radio, not the program: it keeps its own copy of the file's format and
// includes nothing of src/ on purpose.
// The memory file: 110 lines, each a double quote, a memory answer's bytes, a double quote,
// CR LF. Lines 1-100 hold the receive data of channels 00-99, lines 101-110 the transmit data
// of 90-99.

#include <string>
#include <string_view>

#include "radio_model.h"

namespace tq27sim {

inline constexpr int memory_file_lines = channel_count + split_channel_count;

// The file the channels make now: the answers "MR" would give.
std::string format_memory_file(const RadioModel& radio);

// Puts the characters 3-24 of each line's answer into the channels. An empty text when it
// worked; otherwise why not, and the radio is left as it was.
std::string load_memory_file(std::string_view text, RadioModel& radio);

// Files on disk. Writing goes through a temporary file renamed over the old one.
// Both return an empty text when they worked, otherwise the reason.
std::string read_whole_file(const std::string& path, std::string& into);
std::string write_file_replacing(const std::string& path, std::string_view bytes);

}  // namespace tq27sim
