#include "link/status_reading.h"

#include "link/messages.h"

namespace tq27 {
namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

long long number_of(std::string_view digits) {
  long long value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// A "0" / "1" position.
std::optional<bool> flag_at(std::string_view answer, int position) {
  const std::string c = character_at(answer, position);
  if (c == "0") return false;
  if (c == "1") return true;
  return std::nullopt;
}

}  // namespace

std::optional<StatusReading> read_status(std::string_view answer) {
  const bool full = answer.size() == 38 && answer[37] == ';';
  const bool short_form = answer.size() == 34 && answer[33] == ';';
  if (!(full || short_form) || answer.substr(0, 2) != "IF") return std::nullopt;

  const std::string hz = characters(answer, 3, 13);
  const std::string sign = character_at(answer, 19);
  const std::string offset = characters(answer, 20, 23);
  const std::string channel = characters(answer, 27, 28);
  const std::string function = character_at(answer, 31);
  const auto rit = flag_at(answer, 24);
  const auto xit = flag_at(answer, 25);
  const auto transmitting = flag_at(answer, 29);
  const auto split = flag_at(answer, 33);
  if (!all_digits(hz) || (sign != "+" && sign != "-") || !all_digits(offset) ||
      !all_digits(channel) || !rit || !xit || !transmitting || !split) {
    return std::nullopt;
  }

  StatusReading reading;
  if (function == "0") {
    reading.function = RadioFunction::vfo_a;
  } else if (function == "1") {
    reading.function = RadioFunction::vfo_b;
  } else if (function == "2") {
    reading.function = RadioFunction::memory;
  } else {
    return std::nullopt;
  }
  reading.hz = number_of(hz);
  reading.offset_hz = static_cast<int>(number_of(offset)) * (sign == "-" ? -1 : 1);
  reading.rit = *rit;
  reading.xit = *xit;
  reading.channel = static_cast<int>(number_of(channel));
  reading.transmitting = *transmitting;
  reading.mode = answer[29];
  reading.split = *split;
  return reading;
}

std::optional<long long> read_vfo_answer(std::string_view answer, Vfo vfo) {
  const std::string_view prefix = vfo == Vfo::a ? "FA" : "FB";
  if (answer.size() != 14 || answer.substr(0, 2) != prefix || answer[13] != ';') {
    return std::nullopt;
  }
  const std::string_view digits = answer.substr(2, 11);
  if (!all_digits(digits)) return std::nullopt;
  return number_of(digits);
}

}  // namespace tq27
