// The radio's command texts and answer fields: short and odd answers never fail, and every
// command is exactly the radio's text.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "link/messages.h"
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

// One field is one memory write, however it was made.
// One field is one command: it ends at its first ";", and a cut field gets one, so that the
// radio never takes the next write as the rest of this one.
TEST(MemoryWrite, IsExactlyOneCommand) {
  struct Case {
    const char* field;
    const char* sent;
  };
  const Case cases[] = {
      {"MR0 050001425000020    ;", "MW0 050001425000020    ;"},
      {"", "MW;"},
      {"MR0 0500014", "MW0 0500014;"},
      {"MR0 050001425000020    x", "MW0 050001425000020    x;"},
      {"MR0 05;TX;MD3;0020    ;", "MW0 05;"},         // a file that would key the transmitter
      {"  ;MR0 0600014250000200", "MW;"},               // a late answer's tail in front
      {"MR0 050001425000020    ;MR", "MW0 050001425000020    ;"},
  };
  for (const Case& c : cases) EXPECT_EQ(command::memory_write(c.field), c.sent) << c.field;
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

TEST(Commands, TogglesDependOnTheExactStatusCharacter) {
  const auto with_at = [](int position, char c) {
    std::string answer = status_answer;
    answer[static_cast<std::size_t>(position - 1)] = c;
    return answer;
  };
  struct Case {
    const char* name;
    std::string answer;
    std::optional<std::string> split;
    std::optional<std::string> function;
  };
  const Case cases[] = {
      {"split off, VFO A", with_at(33, '0'), "SP1;", "FN1;"},
      {"split on", with_at(33, '1'), "SP0;", "FN1;"},
      {"split unknown", with_at(33, '2'), std::nullopt, "FN1;"},
      {"VFO B", with_at(31, '1'), "SP1;", "FN2;"},
      {"memory", with_at(31, '2'), "SP1;", "FN0;"},
      {"function unknown", with_at(31, '3'), "SP1;", std::nullopt},
      {"answer too short for either", status_answer.substr(0, 30), std::nullopt, std::nullopt},
      {"empty answer", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(command::toggle_split(c.answer), c.split);
    EXPECT_EQ(command::step_function(c.answer), c.function);
  }
}

TEST(Commands, QueriesAndSetsAreTheRadiosTexts) {
  struct Case {
    std::string built;
    const char* text;
  };
  const Case cases[] = {
      {command::status_memory_query(status_answer), "MR0005;"},
      {command::status_memory_query("IF0001"), "MR00;"},  // positions 27-28 missing
      {command::status_memory_query(std::string(26, ' ') + "?;"), "MR00?;;"},
      {command::receive_memory_query(5), "MR0005;"},
      {command::receive_memory_query(0), "MR0000;"},
      {command::transmit_memory_query(95), "MR1095;"},
      {command::set_frequency("A", "14250000"), "FA00014250000;"},
      {command::set_frequency("B", "07050000"), "FB00007050000;"},
      {command::set_mode("3"), "MD3;"},
      {command::split(true), "SP1;"},
      {command::split(false), "SP0;"},
      {command::select_function(RadioFunction::vfo_a), "FN0;"},
      {command::select_function(RadioFunction::vfo_b), "FN1;"},
      {command::select_function(RadioFunction::memory), "FN2;"},
      {std::string(command::identification), "ID;"},
      {std::string(command::status_query), "IF;"},
      {std::string(command::vfo_a_query), "FA;"},
      {std::string(command::vfo_b_query), "FB;"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.text);
}

}  // namespace
}  // namespace tq27
