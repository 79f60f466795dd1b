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

namespace command {

std::string status_memory_query(std::string_view if_answer) {
  return "MR00" + characters(if_answer, status_layout::channel) + ";";
}

std::string receive_memory_query(int channel) { return "MR00" + channel_text(channel) + ";"; }

std::string transmit_memory_query(int channel) { return "MR10" + channel_text(channel) + ";"; }

std::string set_frequency(std::string_view vfo_text, std::string_view hz_digits) {
  return "F" + std::string(vfo_text) + "000" + std::string(hz_digits) + ";";
}

std::string set_mode(std::string_view mode_key) { return "MD" + std::string(mode_key) + ";"; }

std::string split(bool on) { return on ? "SP1;" : "SP0;"; }

std::optional<std::string> toggle_split(std::string_view if_answer) {
  const std::string now = character_at(if_answer, status_layout::split);
  if (now == "0") return split(true);
  if (now == "1") return split(false);
  return std::nullopt;
}

std::string select_function(RadioFunction function) {
  switch (function) {
    case RadioFunction::vfo_b:
      return "FN1;";
    case RadioFunction::memory:
      return "FN2;";
    default:
      return "FN0;";
  }
}

std::optional<std::string> step_function(std::string_view if_answer) {
  const std::string now = character_at(if_answer, status_layout::function);
  if (now == "0") return select_function(RadioFunction::vfo_b);
  if (now == "1") return select_function(RadioFunction::memory);
  if (now == "2") return select_function(RadioFunction::vfo_a);
  return std::nullopt;
}

std::string memory_write(std::string_view field) {
  // A saved answer ends with its ";". A field with a ";" earlier on (a late answer run into
  // the next, or a file made to do it) would put the rest on the line as commands of their
  // own, "TX;" among them; the write ends at its first ";" instead.
  std::string payload = memory_payload(field);
  if (const auto end = payload.find(';'); end != std::string::npos) {
    payload.resize(end + 1);
  } else {
    // A cut answer: without its ";" the radio would wait and take the next write as its rest.
    payload += ';';
  }
  return "MW" + payload;
}

}  // namespace command
}  // namespace tq27
