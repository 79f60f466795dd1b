// The one mode table every vocabulary reads: each row written out, so a changed name in any
// column shows here as well as in the protocol that speaks it.

#include <gtest/gtest.h>

#include <string>

#include "link/radio_modes.h"

namespace tq27 {
namespace {

struct Row {
  char digit;
  const char* screen;
  const char* hamlib;
  const char* flrig;
  const char* memory;
};

constexpr Row rows[] = {
    {'1', "LSB", "LSB", "LSB", "LSB"}, {'2', "USB", "USB", "USB", "USB"},
    {'3', " CW", "CW", "CW", "CW"},    {'4', " FM", "FM", "FM", "FM"},
    {'5', " AM", "AM", "AM", "AM"},    {'6', "FSK", "RTTY", "FSK", "FSK"},
};

TEST(RadioModes, EachDigitHasItsNameInEveryVocabulary) {
  ASSERT_EQ(radio_modes.size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(1, row.digit));
    const RadioMode* mode = radio_mode_of(row.digit);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->screen, row.screen);
    EXPECT_EQ(mode->hamlib, row.hamlib);
    EXPECT_EQ(mode->flrig, row.flrig);
    EXPECT_EQ(mode->memory, row.memory);
    EXPECT_EQ(radio_mode_digit(&RadioMode::hamlib, row.hamlib), row.digit);
    EXPECT_EQ(radio_mode_digit(&RadioMode::flrig, row.flrig), row.digit);
  }
}

TEST(RadioModes, OtherDigitsAndNamesHaveNoRow) {
  for (const char digit : {'0', '7', '9', ' ', '\0'}) {
    EXPECT_EQ(radio_mode_of(digit), nullptr) << int(digit);
  }
  // Names are matched exactly: the screen's padded label is not flrig's, nor lower case.
  EXPECT_EQ(radio_mode_digit(&RadioMode::flrig, " CW"), '\0');
  EXPECT_EQ(radio_mode_digit(&RadioMode::flrig, "usb"), '\0');
  EXPECT_EQ(radio_mode_digit(&RadioMode::flrig, "RTTY"), '\0');
  EXPECT_EQ(radio_mode_digit(&RadioMode::hamlib, "FSK"), '\0');
  EXPECT_EQ(radio_mode_digit(&RadioMode::hamlib, ""), '\0');
}

}  // namespace
}  // namespace tq27
