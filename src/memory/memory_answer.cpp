#include "memory/memory_answer.h"

#include "link/messages.h"

namespace tq27 {
namespace {

namespace at = memory_layout;

constexpr auto answer_length = static_cast<std::size_t>(at::end);

}  // namespace

std::string memory_answer_fault(std::string_view answer, char bank, int channel) {
  if (answer.empty()) return "no answer";
  if (answer.size() < answer_length) {
    return "cut short: " + std::to_string(answer.size()) + " of 24 characters";
  }
  if (answer.size() > answer_length) {
    return std::to_string(answer.size()) + " characters where an answer has 24";
  }
  const std::string data = character_at(answer, at::data);
  if (characters(answer, at::prefix) != "MR" || (data != "0" && data != "1")) {
    return "not a memory answer";
  }
  if (data.front() != bank) {
    return bank == '0' ? "transmit data on a receive line" : "receive data on a transmit line";
  }
  const std::string answer_channel = characters(answer, at::channel);
  if (answer_channel != channel_text(channel)) {
    if (!all_digits(answer_channel)) return "not a memory answer";
    return "the answer of channel " + answer_channel + " on channel " + channel_text(channel) +
           "'s line";
  }
  if (!all_digits(characters(answer, at::hz))) return "a frequency that is not 11 digits";
  if (!all_digits(character_at(answer, at::mode))) return "a mode that is not a digit";
  // One ";", at the end: an earlier one is the end of an answer run into the next.
  const std::size_t end = answer.find(';');
  if (end == std::string_view::npos) return "no \";\" at its end";
  if (end + 1 != answer_length) return "a \";\" before its end";
  return {};
}

bool is_memory_answer_for(std::string_view answer, char bank, int channel) {
  return memory_answer_fault(answer, bank, channel).empty();
}

}  // namespace tq27
