#pragma once
// The memory channels of one read-out, as the radio answered: every answer stored exactly as
// it was taken from the link (stray bytes and all, or empty), never checked or trimmed.

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "link/radio_line.h"
#include "link/radio_link.h"

namespace tq27 {

inline constexpr int memory_channels = 100;     // 00-99
inline constexpr int first_split_channel = 90;  // 90-99 also have transmit data
inline constexpr int split_channels = memory_channels - first_split_channel;

struct MemoryBank {
  std::array<RadioAnswer, memory_channels> receive_answer;
  // Three characters for each channel (memory_mode_label); the split page may rewrite 90-99.
  std::array<std::string, memory_channels> mode_label;
  // Channels 90-99 only, at index channel - 90; use transmit_answer_of.
  std::array<RadioAnswer, split_channels> transmit_answer;

  RadioAnswer& transmit_answer_of(int channel) {
    return transmit_answer[static_cast<std::size_t>(channel - first_split_channel)];
  }
  const RadioAnswer& transmit_answer_of(int channel) const {
    return transmit_answer[static_cast<std::size_t>(channel - first_split_channel)];
  }
};

// The label of position 18, the mode digit, of a receive answer: "LSB", "USB", " CW", " FM",
// " AM", "FSK", and three horizontal lines (cp437 196) for any other character or none.
std::string memory_mode_label(std::string_view answer);

// Clears the screen, opens the line, asks for channels 00-99 ("MR00nn;")
// and then the transmit data of 90-99 ("MR10nn;"), 80 counts apart, with a progress text on
// row 12; closes the link. Reads no keys. Each answer is waited for beyond its pause when it
// is late (RadioLink::take_answer); one that is not that channel's whole answer is asked for
// again, up to three times in all, and the last one is stored as taken, never trimmed.
void read_memory_bank(Console& console, RadioLine& line, MemoryBank& bank);

}  // namespace tq27
