// The tables of the answers' places against answers laid out as the radio sends them (the
// tests' own builder, or written out, following the radio's documentation without the
// tables): each place holds its own field and none of its neighbours'.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "link/memory_layout.h"
#include "link/messages.h"
#include "link/status_layout.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

// What was read at a place, and what the answer holds there.
struct Place {
  const char* field;
  std::string read;
  const char* expected;
};

void expect_places(std::initializer_list<Place> places) {
  for (const Place& place : places) {
    SCOPED_TRACE(place.field);
    EXPECT_EQ(place.read, place.expected);
  }
}

TEST(StatusLayout, EachPlaceHoldsItsField) {
  namespace at = status_layout;
  // Neighbouring fields differ, so a place one off reads another field's text.
  const std::string answer =
      if_answer({.hz = 7'050'120, .offset = -1234, .rit = '1', .xit = '0', .channel = 42,
                 .transmitting = '1', .mode = '3', .function = '2', .split = '1'});
  expect_places({
      {"prefix", characters(answer, at::prefix), "IF"},
      {"hz", characters(answer, at::hz), "00007050120"},
      {"shown frequency", FrequencyText(answer, at::shown_frequency), "07.050.12"},
      {"offset sign", character_at(answer, at::offset_sign), "-"},
      {"offset", characters(answer, at::offset_hz), "1234"},
      {"rit", character_at(answer, at::rit), "1"},
      {"xit", character_at(answer, at::xit), "0"},
      {"channel", characters(answer, at::channel), "42"},
      {"transmitting", character_at(answer, at::transmitting), "1"},
      {"mode", character_at(answer, at::mode), "3"},
      {"function", character_at(answer, at::function), "2"},
      {"split", character_at(answer, at::split), "1"},
      {"end", character_at(answer, at::end), ";"},
  });
  EXPECT_EQ(answer.size(), static_cast<std::size_t>(at::end));
  // The R-5000's answer is the same without the four blanks before the ";".
  EXPECT_EQ(characters(answer, at::receiver_end, at::end - 1), "    ");
}

TEST(StatusLayout, VfoAnswersShareTheStatusFrequency) {
  const std::string answer = "FB00007050120;";
  EXPECT_EQ(characters(answer, vfo_layout::prefix), "FB");
  EXPECT_EQ(characters(answer, vfo_layout::hz), "00007050120");
  EXPECT_EQ(FrequencyText(answer, vfo_layout::shown_frequency), "07.050.12");
  EXPECT_EQ(answer.size(), static_cast<std::size_t>(vfo_layout::end));
}

TEST(MemoryLayout, EachPlaceHoldsItsField) {
  namespace at = memory_layout;
  // The transmit data of split channel 95: 14.250.12 MHz, CW.
  const std::string answer = "MR1 950001425012030    ;";
  expect_places({
      {"prefix", characters(answer, at::prefix), "MR"},
      {"data", character_at(answer, at::data), "1"},
      {"bank column", character_at(answer, at::bank_column), " "},
      {"channel", characters(answer, at::channel), "95"},
      {"hz", characters(answer, at::hz), "00014250120"},
      {"shown frequency", memory_frequency_text(answer), "14.250.12"},
      {"mode", character_at(answer, at::mode), "3"},
      {"the radio's own", characters(answer, at::radio_own), "0    "},
      {"end", character_at(answer, at::end), ";"},
      {"payload", characters(answer, at::payload), "1 950001425012030    ;"},
  });
  EXPECT_EQ(answer.size(), static_cast<std::size_t>(at::end));
}

}  // namespace
}  // namespace tq27
