#include "radio_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"

namespace tq27sim {
namespace {

// The radio's whole reply as it would go on the line: the answer, "?;", or nothing.
std::string reply(RadioModel& radio, std::string_view command) {
  const Reply r = radio.handle(command);
  if (r.kind == Reply::Kind::unknown) return "?;";
  return r.text;
}

// Characters a-b (from 1) of an answer.
std::string at(const std::string& answer, std::size_t a, std::size_t b) {
  return answer.substr(a - 1, b - a + 1);
}

struct QueryCase {
  const char* command;
  const char* answer;
  friend void PrintTo(const QueryCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(c.command));
  }
};

class Ts440Queries : public ::testing::TestWithParam<QueryCase> {};

TEST_P(Ts440Queries, AnswerAtPowerOn) {
  RadioModel radio(Model::ts440);
  EXPECT_EQ(reply(radio, GetParam().command), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Ts440Queries,
    ::testing::Values(
        QueryCase{"ID", "ID004;"},
        QueryCase{"IF", "IF00014250000     +000000 0002000    ;"},
        QueryCase{"if", "IF00014250000     +000000 0002000    ;"},
        QueryCase{"FA", "FA00014250000;"},
        QueryCase{"fB", "FB00007050000;"},
        QueryCase{"MR0005", "MR0 050000703000030    ;"},
        QueryCase{"MR0 05", "MR0 050000703000030    ;"},  // the bank column is ignored
        QueryCase{"mr0009", "MR0 090000000000000    ;"},  // an empty channel
        QueryCase{"MR0099", "MR0 990000184300010    ;"},
        QueryCase{"MR1090", "MR1 900001422500020    ;"},
        QueryCase{"MR1 95", "MR1 950000000000000    ;"},  // split, transmit side never set
        // Not known, or out of range.
        QueryCase{"MR1089", "?;"}, QueryCase{"MR0100", "?;"}, QueryCase{"MR2005", "?;"},
        QueryCase{"MR00A5", "?;"}, QueryCase{"MR0x05", "?;"}, QueryCase{"MR000", "?;"}, QueryCase{"MR00050", "?;"},
        QueryCase{"IF0", "?;"}, QueryCase{"ID1", "?;"}, QueryCase{"XX", "?;"},
        QueryCase{"I", "?;"}, QueryCase{"", ""}, QueryCase{"FA1234", "?;"},
        QueryCase{"FA0001425000A", "?;"}, QueryCase{"MD7", "?;"}, QueryCase{"MD0", "?;"},
        QueryCase{"SP2", "?;"}, QueryCase{"FN3", "?;"}, QueryCase{"MW2 05", "?;"},
        QueryCase{"MW0 ", "?;"}, QueryCase{"MW1 05000070300003", "?;"}),
    tq27::testing::CaseName(&QueryCase::command));

TEST(RadioModelAnswers, StatusAnswerHasTheRadiosLayout) {
  RadioModel radio(Model::ts440);
  const std::string answer = reply(radio, "IF");
  ASSERT_EQ(answer.size(), 38u);
  EXPECT_EQ(at(answer, 1, 2), "IF");
  EXPECT_EQ(at(answer, 14, 18), "     ");
  EXPECT_EQ(at(answer, 26, 26), " ");
  EXPECT_EQ(at(answer, 34, 38), "    ;");
}

// A set command, then the status field it moves.
struct SetCase {
  std::vector<const char*> commands;
  std::size_t from, to;  // IF positions
  const char* expected;
  // Its commands and the status positions it looks at, "MC05 FN2 IF3to13".
  std::string words() const {
    std::string text;
    for (const char* command : commands) text += std::string(command) + " ";
    return text + "IF" + std::to_string(from) + "to" + std::to_string(to);
  }
  friend void PrintTo(const SetCase& c, std::ostream* out) { *out << c.words(); }
};

class SetCommands : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetCommands, AreSilentAndShowInTheStatus) {
  RadioModel radio(Model::ts440);
  for (const char* command : GetParam().commands) EXPECT_EQ(reply(radio, command), "") << command;
  EXPECT_EQ(at(reply(radio, "IF"), GetParam().from, GetParam().to), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetCommands,
    ::testing::Values(
        SetCase{{"FA00003525000"}, 3, 13, "00003525000"},
        SetCase{{"fa00003525000"}, 3, 13, "00003525000"},
        SetCase{{"FB00021000000"}, 3, 13, "00014250000"},  // B is not the one shown
        SetCase{{"FB00021000000", "FN1"}, 3, 13, "00021000000"},
        SetCase{{"FN1"}, 31, 31, "1"},
        SetCase{{"FN2"}, 31, 31, "2"},
        SetCase{{"FN2", "FN0"}, 31, 31, "0"},
        SetCase{{"MD3"}, 30, 30, "3"},
        SetCase{{"MD6"}, 30, 30, "6"},
        // Each VFO keeps its mode: B's comes back with B, A's with A, a channel's with memory.
        SetCase{{"MD3", "FN1"}, 30, 30, "2"},
        SetCase{{"FN1", "MD1", "FN0"}, 30, 30, "2"},
        SetCase{{"FN1", "MD1", "FN0", "FN1"}, 30, 30, "1"},
        SetCase{{"MD3", "FN2", "FN0"}, 30, 30, "3"},
        SetCase{{"SP1"}, 33, 33, "1"},
        SetCase{{"SP1", "SP0"}, 33, 33, "0"},
        SetCase{{"RT1"}, 24, 24, "1"},
        SetCase{{"XT1"}, 25, 25, "1"},
        SetCase{{"RU", "RU", "RU"}, 19, 23, "+0030"},
        SetCase{{"RD", "RD"}, 19, 23, "-0020"},
        SetCase{{"RU", "RC"}, 19, 23, "+0000"},
        SetCase{{"TX"}, 29, 29, "1"},
        SetCase{{"TX", "RX"}, 29, 29, "0"},
        SetCase{{"SC1"}, 32, 32, "1"},
        SetCase{{"MC15"}, 27, 28, "15"},
        // Memory operation shows the channel's frequency and takes its mode.
        SetCase{{"MC05", "FN2"}, 3, 13, "00007030000"},
        SetCase{{"MC05", "FN2"}, 30, 30, "3"},
        SetCase{{"FN2", "MC14"}, 3, 13, "00014195000"},
        SetCase{{"MC09", "FN2"}, 3, 13, "00000000000"},  // an empty channel
        // Transmitting split: the other VFO is on the air.
        SetCase{{"SP1", "TX"}, 3, 13, "00007050000"},
        SetCase{{"SP1", "FN1", "TX"}, 3, 13, "00014250000"},
        SetCase{{"MC90", "FN2", "TX"}, 3, 13, "00014225000"},
        SetCase{{"MC95", "FN2", "TX"}, 3, 13, "00028500000"},  // no transmit data: stays
        SetCase{{"FN1", "UP", "UP"}, 3, 13, "00007050020"},
        SetCase{{"MC99", "FN2", "UP"}, 27, 28, "00"}),
    tq27::testing::CaseName(&SetCase::words));

TEST(RadioModelOffsets, RitOffsetStopsAtItsLimit) {
  RadioModel radio(Model::ts440);
  for (int i = 0; i < 200; ++i) radio.handle("RU");
  EXPECT_EQ(at(reply(radio, "IF"), 19, 23), "+1270");
  for (int i = 0; i < 400; ++i) radio.handle("RD");
  EXPECT_EQ(at(reply(radio, "IF"), 19, 23), "-1270");
}

TEST(RadioModelMemories, WriteThenReadGivesTheSameCharacters) {
  RadioModel radio(Model::ts440);
  const std::string payload = "0 420000123456730    ;";
  EXPECT_EQ(reply(radio, "MW" + payload.substr(0, payload.size() - 1)), "");
  EXPECT_EQ(reply(radio, "MR0042"), "MR" + payload);
  // And in memory operation the radio tunes there.
  radio.handle("MC42");
  radio.handle("FN2");
  const std::string status = reply(radio, "IF");
  EXPECT_EQ(at(status, 3, 13), "00001234567");
  EXPECT_EQ(at(status, 30, 30), "3");
}

TEST(RadioModelMemories, TransmitDataStaysApartFromReceiveData) {
  RadioModel radio(Model::ts440);
  const std::string receive_before = reply(radio, "MR0093");
  radio.handle("MW1 930002899900020    ");
  EXPECT_EQ(reply(radio, "MR1093"), "MR1 930002899900020    ;");
  EXPECT_EQ(reply(radio, "MR0093"), receive_before);

  radio.handle("MW0 930001400000010    ");
  EXPECT_EQ(reply(radio, "MR0093"), "MR0 930001400000010    ;");
  EXPECT_EQ(reply(radio, "MR1093"), "MR1 930002899900020    ;");
}

struct MalformedWrite {
  std::string payload;
  const char* tuned;  // IF positions 3-13 in memory operation on that channel
};

TEST(RadioModelMemories, MalformedWriteIsKeptAsSentWithoutHarm) {
  // Letters in the frequency, a short tail, control bytes, lower case: all the radio's problem.
  const std::vector<MalformedWrite> cases = {
      {"0 07ABCDEFGHIJK20", "00000000000"},
      {"0 07", "00000000000"},
      {std::string("0 07\x1b[2J\x00\x9b", 10), "00000000000"},
      {"0 0700014250000ab0    extra", "00014250000"},
  };
  for (const auto& write : cases) {
    RadioModel radio(Model::ts440);
    EXPECT_EQ(reply(radio, "MW" + write.payload), "");
    EXPECT_EQ(reply(radio, "MR0007"), "MR" + write.payload + ";");
    radio.handle("MC07");
    radio.handle("FN2");
    const std::string status = reply(radio, "IF");
    ASSERT_EQ(status.size(), 38u);
    EXPECT_EQ(at(status, 3, 13), write.tuned);
  }
}

TEST(RadioModelMemories, StoredChannelDigitsNeedNotMatchTheChannel) {
  RadioModel radio(Model::ts440);
  radio.store_memory(false, 3, "0 770001425000020    ;");
  EXPECT_EQ(reply(radio, "MR0003"), "MR0 770001425000020    ;");
}

TEST(RadioModelMemories, DefaultContentsAreRealistic) {
  RadioModel radio(Model::ts440);
  int empty = 0;
  for (int ch = 0; ch < channel_count; ++ch) {
    const std::string answer = radio.memory_answer(false, ch);
    ASSERT_EQ(answer.size(), 24u) << ch;
    const std::string digits{char('0' + ch / 10), char('0' + ch % 10)};
    EXPECT_EQ(at(answer, 5, 6), digits);
    const bool is_empty = at(answer, 10, 17) == "00000000";
    empty += is_empty;
    if (is_empty) {
      EXPECT_EQ(at(answer, 18, 18), "0") << ch;
    } else {
      const long hz = std::stol(at(answer, 7, 17));
      EXPECT_GE(hz, 1'800'000) << ch;
      EXPECT_LE(hz, 30'000'000) << ch;
      EXPECT_NE(at(answer, 18, 18).find_first_of("123456"), std::string::npos) << ch;
    }
  }
  EXPECT_GT(empty, 0);
  EXPECT_LT(empty, 80);

  int split = 0;
  int zero_transmit = 0;
  for (int ch = first_split_channel; ch < channel_count; ++ch) {
    const std::string rx = radio.memory_answer(false, ch);
    const std::string tx = radio.memory_answer(true, ch);
    EXPECT_EQ(at(tx, 3, 6), "1 " + at(rx, 5, 6));
    const bool zero = at(tx, 7, 17) == "00000000000";
    if (zero && at(rx, 10, 17) != "00000000") ++zero_transmit;
    if (!zero && at(tx, 7, 17) != at(rx, 7, 17)) ++split;
  }
  EXPECT_GE(split, 3);
  EXPECT_EQ(zero_transmit, 1);
}

TEST(RadioModelR5000, IdentifiesAndNeverTransmits) {
  RadioModel radio(Model::r5000);
  EXPECT_EQ(reply(radio, "ID"), "ID005;");
  EXPECT_EQ(reply(radio, "TX"), "?;");
  EXPECT_EQ(reply(radio, "XT1"), "?;");
  radio.set_transmit(true);  // not even from the front panel
  radio.handle("RT1");
  const std::string status = reply(radio, "IF");
  ASSERT_EQ(status.size(), 38u);
  EXPECT_EQ(at(status, 24, 25), "10");
  EXPECT_EQ(at(status, 29, 29), "0");
}

TEST(RadioModelFrontPanel, DialTurnsVfoAWithinElevenDigits) {
  RadioModel radio(Model::ts440);
  radio.handle("FN1");
  radio.turn_dial('A', 1'000);
  EXPECT_EQ(reply(radio, "FA"), "FA00014251000;");
  EXPECT_EQ(reply(radio, "FB"), "FB00007050000;");
  radio.turn_dial('A', -20'000'000);
  EXPECT_EQ(reply(radio, "FA"), "FA00000000000;");
  radio.handle("FA99999999990");
  radio.turn_dial('A', 100);
  EXPECT_EQ(reply(radio, "FA"), "FA99999999999;");
}

}  // namespace
}  // namespace tq27sim
