#include "link/messages.h"

#include "link/radio_modes.h"

namespace tq27 {

std::string characters(std::string_view text, int first, int last) {
  if (first < 1) first = 1;
  if (last < first || static_cast<std::size_t>(first) > text.size()) return {};
  const auto start = static_cast<std::size_t>(first - 1);
  return std::string(text.substr(start, static_cast<std::size_t>(last - first + 1)));
}

std::string characters(std::string_view text, AnswerPlace place) {
  return characters(text, place.first, place.last);
}

std::string character_at(std::string_view text, int position) {
  return characters(text, position, position);
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string decimal_text(long long number) {
  if (number < 0) {
    // Through unsigned so that the smallest number keeps its digits.
    return "-" + std::to_string(0ULL - static_cast<unsigned long long>(number));
  }
  return " " + std::to_string(number);
}

std::optional<std::string> ModeTable::label(std::string_view digit) {
  if (digit.size() != 1) return std::nullopt;
  const RadioMode* mode = radio_mode_of(digit.front());
  if (!mode) return std::nullopt;
  return std::string(mode->screen);
}

std::optional<std::string> FunctionTable::label(std::string_view digit) {
  if (digit == "0") return "  A   ";
  if (digit == "1") return "  B   ";
  if (digit == "2") return "Memory";
  return std::nullopt;
}

std::string FrequencyText(std::string_view answer, int p) {
  return characters(answer, p, p + 1) + "." + characters(answer, p + 2, p + 4) + "." +
         characters(answer, p + 5, p + 6);
}

std::string memory_frequency_text(std::string_view answer) {
  return FrequencyText(answer, memory_layout::shown_frequency);
}

std::string channel_text(int channel) {
  const std::string text = decimal_text(channel + 100);
  return text.substr(text.size() - 2);
}

std::string memory_payload(std::string_view answer) {
  return characters(answer, memory_layout::payload);
}

}  // namespace tq27
