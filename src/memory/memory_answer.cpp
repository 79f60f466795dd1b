#include "memory/memory_answer.h"

#include "link/messages.h"

namespace tq27 {
namespace {

constexpr std::size_t answer_length = 24;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string memory_answer_fault(std::string_view answer, char bank, int channel) {
  if (answer.empty()) return "no answer";
  if (answer.size() < answer_length) {
    return "cut short: " + std::to_string(answer.size()) + " of 24 characters";
  }
  if (answer.size() > answer_length) {
    return std::to_string(answer.size()) + " characters where an answer has 24";
  }
  if (answer.substr(0, 2) != "MR" || (answer[2] != '0' && answer[2] != '1')) {
    return "not a memory answer";
  }
  if (answer[2] != bank) {
    return bank == '0' ? "transmit data on a receive line" : "receive data on a transmit line";
  }
  if (answer.substr(4, 2) != channel_text(channel)) {
    if (!is_digit(answer[4]) || !is_digit(answer[5])) return "not a memory answer";
    return "the answer of channel " + std::string(answer.substr(4, 2)) + " on channel " +
           channel_text(channel) + "'s line";
  }
  for (std::size_t i = 6; i < 17; ++i) {
    if (!is_digit(answer[i])) return "a frequency that is not 11 digits";
  }
  if (!is_digit(answer[17])) return "a mode that is not a digit";
  // One ";", at the end: an earlier one is the end of an answer run into the next.
  const std::size_t end = answer.find(';');
  if (end == std::string_view::npos) return "no \";\" at its end";
  if (end != answer_length - 1) return "a \";\" before its end";
  return {};
}

bool is_memory_answer_for(std::string_view answer, char bank, int channel) {
  return memory_answer_fault(answer, bank, channel).empty();
}

}  // namespace tq27
