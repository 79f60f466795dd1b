#include "rigctl/rig_state.h"

#include <algorithm>
#include <array>

namespace tq27 {
namespace {

bool digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

long long number(std::string_view text) {
  long long value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

struct ModeName {
  char digit;
  std::string_view name;
  int passband;
};

constexpr std::array<ModeName, 6> mode_names{{
    {'1', "LSB", 2200}, {'2', "USB", 2200}, {'3', "CW", 2200},
    {'4', "FM", 12000}, {'5', "AM", 6000},  {'6', "RTTY", 2200},
}};

}  // namespace

std::optional<RigStatus> read_rig_status(std::string_view answer) {
  if ((answer.size() != 38 && answer.size() != 34) || !answer.starts_with("IF") ||
      answer.back() != ';') {
    return std::nullopt;
  }
  const auto at = [answer](int position) { return answer[static_cast<std::size_t>(position - 1)]; };
  const std::string_view frequency = answer.substr(2, 11);
  const std::string_view offset = answer.substr(19, 4);
  if (!digits(frequency) || !digits(offset)) return std::nullopt;
  RigStatus status;
  status.frequency_hz = number(frequency);
  status.offset_hz = static_cast<int>(number(offset)) * (at(19) == '-' ? -1 : 1);
  status.rit = at(24) == '1';
  status.xit = at(25) == '1';
  status.transmitting = at(29) == '1';
  status.mode_digit = at(30);
  status.function_digit = at(31);
  status.split = at(33) == '1';
  return status;
}

std::optional<long long> read_vfo_frequency(std::string_view answer, char vfo_letter) {
  if (answer.size() != 14 || answer[0] != 'F' || answer[1] != vfo_letter || answer.back() != ';') {
    return std::nullopt;
  }
  const std::string_view frequency = answer.substr(2, 11);
  if (!digits(frequency)) return std::nullopt;
  return number(frequency);
}

std::string_view rig_mode_name(char mode_digit) {
  for (const ModeName& mode : mode_names) {
    if (mode.digit == mode_digit) return mode.name;
  }
  return "None";
}

char rig_mode_digit(std::string_view hamlib_name) {
  for (const ModeName& mode : mode_names) {
    if (mode.name == hamlib_name) return mode.digit;
  }
  if (hamlib_name == "FSK") return '6';
  return '\0';
}

int rig_passband(char mode_digit) {
  for (const ModeName& mode : mode_names) {
    if (mode.digit == mode_digit) return mode.passband;
  }
  return 0;
}

}  // namespace tq27
