#include "link/status_reading.h"

#include "link/messages.h"

namespace tq27 {
namespace {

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
  namespace at = status_layout;
  const auto ends_at = [answer](int end) {
    return answer.size() == static_cast<std::size_t>(end) && character_at(answer, end) == ";";
  };
  if (!(ends_at(at::end) || ends_at(at::receiver_end)) || characters(answer, at::prefix) != "IF") {
    return std::nullopt;
  }

  const std::string hz = characters(answer, at::hz);
  const std::string sign = character_at(answer, at::offset_sign);
  const std::string offset = characters(answer, at::offset_hz);
  const std::string channel = characters(answer, at::channel);
  const std::string function = character_at(answer, at::function);
  const auto rit = flag_at(answer, at::rit);
  const auto xit = flag_at(answer, at::xit);
  const auto transmitting = flag_at(answer, at::transmitting);
  const auto split = flag_at(answer, at::split);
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
  reading.mode = character_at(answer, at::mode).front();
  reading.split = *split;
  return reading;
}

std::optional<long long> read_vfo_answer(std::string_view answer, Vfo vfo) {
  namespace at = vfo_layout;
  const std::string_view prefix = vfo == Vfo::a ? "FA" : "FB";
  if (answer.size() != static_cast<std::size_t>(at::end) ||
      characters(answer, at::prefix) != prefix || character_at(answer, at::end) != ";") {
    return std::nullopt;
  }
  const std::string digits = characters(answer, at::hz);
  if (!all_digits(digits)) return std::nullopt;
  return number_of(digits);
}

}  // namespace tq27
