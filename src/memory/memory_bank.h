#pragma once
// The memory channels of one read-out, as the radio answered: every answer stored exactly as
// it was taken from the link (stray bytes and all, or empty), never checked or trimmed.

#include <array>
#include <string>
#include <string_view>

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

}  // namespace tq27
