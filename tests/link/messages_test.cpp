// The radio's answer fields: short and odd answers never fail.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "link/messages.h"
#include "link/radio_commands.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

const std::string status_answer = if_answer(rit_on_channel_05);
const std::string memory_answer = "MR0 050001425000020    ;";

TEST(Characters, PiecesBeyondTheEndAreShorterOrEmpty) {
  struct Case {
    std::string text;
    int first;
    int last;
    std::string piece;
  };
  const Case cases[] = {
      {"IF0001", 1, 2, "IF"},     {"IF0001", 5, 9, "01"},  {"IF0001", 7, 8, ""},
      {"", 1, 2, ""},             {"IF", 0, 1, "I"},       {"IF0001", 4, 3, ""},
      {"IF0001", 6, INT_MAX, "1"}, {"IF0001", -3, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.first) + "-" + std::to_string(c.last));
    EXPECT_EQ(characters(c.text, c.first, c.last), c.piece);
  }
  EXPECT_EQ(character_at(status_answer, 33), "0");
  EXPECT_EQ(character_at("ID0", 5), "");
}

TEST(DecimalText, BlankOrMinusThenDigits) {
  struct Case {
    long long number;
    const char* text;
  };
  const Case cases[] = {{0, " 0"},       {7, " 7"},       {105, " 105"},
                        {-1, "-1"},      {-14250, "-14250"},
                        {LLONG_MIN, "-9223372036854775808"}};
  for (const Case& c : cases) EXPECT_EQ(decimal_text(c.number), c.text) << c.number;
}

TEST(FrequencyText, ReadsSevenDigitsFromItsPosition) {
  struct Case {
    const char* name;
    std::string answer;
    int p;
    std::string text;
  };
  const Case cases[] = {
      {"status answer", status_answer, 6, "14.250.00"},
      {"VFO answer", "FA00007050120;", 6, "07.050.12"},
      {"memory answer, four further on", memory_answer, 10, "14.250.00"},
      {"empty answer", "", 6, ".."},
      {"cut after the megahertz", "IF0001", 6, "1.."},
      {"cut inside the kilohertz", "FA0001425", 6, "14.25."},
      {"cut inside the hertz", "FA000142500", 6, "14.250.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrequencyText(c.answer, c.p), c.text);
  }
}

TEST(ChannelText, TwoDigitsWithALeadingZero) {
  struct Case {
    int channel;
    const char* text;
  };
  const Case cases[] = {{0, "00"}, {5, "05"}, {9, "09"}, {10, "10"}, {95, "95"}, {99, "99"}};
  for (const Case& c : cases) EXPECT_EQ(channel_text(c.channel), c.text) << c.channel;
}

TEST(MemoryPayload, CharactersThreeToTwentyFour) {
  EXPECT_EQ(memory_payload(memory_answer), "0 050001425000020    ;");
  EXPECT_EQ(memory_payload(memory_answer + "FA000"), "0 050001425000020    ;");
  EXPECT_EQ(memory_payload("MR0 05"), "0 05");
  EXPECT_EQ(memory_payload("M"), "");
  EXPECT_EQ(command::memory_write(memory_answer), "MW0 050001425000020    ;");
}

TEST(ModeAndFunctionTables, LabelsAndNoLabel) {
  struct Case {
    const char* digit;
    std::optional<std::string> mode;
    std::optional<std::string> function;
  };
  const Case cases[] = {
      {"0", std::nullopt, "  A   "}, {"1", "LSB", "  B   "}, {"2", "USB", "Memory"},
      {"3", " CW", std::nullopt},     {"4", " FM", std::nullopt}, {"5", " AM", std::nullopt},
      {"6", "FSK", std::nullopt},     {"7", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt}, {"11", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digit);
    EXPECT_EQ(ModeTable::label(c.digit), c.mode);
    EXPECT_EQ(FunctionTable::label(c.digit), c.function);
  }
  EXPECT_EQ(no_mode_label, "\xC4\xC4\xC4");
}

}  // namespace
}  // namespace tq27
