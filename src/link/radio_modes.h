#pragma once
// The radio's six modes, a row each, in every vocabulary tq27 speaks: the digit the radio
// takes in "MD" and shows in its status answer, the screen's three-character label, Hamlib's
// name, flrig's name and the memory page's (and channel file's) name.

#include <array>
#include <string_view>

namespace tq27 {

struct RadioMode {
  char digit;
  std::string_view screen;
  std::string_view hamlib;
  std::string_view flrig;
  std::string_view memory;
};

inline constexpr std::array<RadioMode, 6> radio_modes{{
    {'1', "LSB", "LSB", "LSB", "LSB"},
    {'2', "USB", "USB", "USB", "USB"},
    {'3', " CW", "CW", "CW", "CW"},
    {'4', " FM", "FM", "FM", "FM"},
    {'5', " AM", "AM", "AM", "AM"},
    {'6', "FSK", "RTTY", "FSK", "FSK"},
}};

// The row of a mode digit; nullptr for any other character.
constexpr const RadioMode* radio_mode_of(char digit) {
  for (const RadioMode& mode : radio_modes) {
    if (mode.digit == digit) return &mode;
  }
  return nullptr;
}

// The digit whose row holds `name` in the column `column` (case-sensitive); '\0' for none.
constexpr char radio_mode_digit(std::string_view RadioMode::*column, std::string_view name) {
  for (const RadioMode& mode : radio_modes) {
    if (mode.*column == name) return mode.digit;
  }
  return '\0';
}

}  // namespace tq27
