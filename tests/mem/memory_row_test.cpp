// Memory answers as channel rows: which answers count as a tuned channel, an empty one or an
// odd one kept as it came, and that a row gives back the very answers it was made from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/memory_row.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

using Kind = AnswerReading::Kind;

struct AnswerCase {
  const char* name;
  std::string answer;
  int channel;
  MemoryData data;
  Kind kind;
  ChannelSetting setting;  // for tuned
  std::string fault;       // a piece of the fault's text, for odd
  friend void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }
};

class ReadAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ReadAnswer, TellsTunedEmptyAndOddApart) {
  const AnswerCase& c = GetParam();
  const AnswerReading reading = read_answer(c.answer, c.channel, c.data);
  EXPECT_EQ(reading.kind, c.kind) << reading.fault;
  if (c.kind == Kind::tuned) {
    EXPECT_EQ(reading.setting, c.setting);
  }
  EXPECT_NE(reading.fault.find(c.fault), std::string::npos) << reading.fault;
  if (c.kind != Kind::odd) {
    EXPECT_EQ(reading.fault, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadAnswer,
    ::testing::Values(
        AnswerCase{"lsb", "MR0 050000184000010    ;", 5, MemoryData::receive, Kind::tuned, {1'840'000, '1'}, ""},
        AnswerCase{"usb", "MR0 050001425000020    ;", 5, MemoryData::receive, Kind::tuned, {14'250'000, '2'}, ""},
        AnswerCase{"cw", "MR0 050000703000030    ;", 5, MemoryData::receive, Kind::tuned, {7'030'000, '3'}, ""},
        AnswerCase{"fm", "MR0 050002960000040    ;", 5, MemoryData::receive, Kind::tuned, {29'600'000, '4'}, ""},
        AnswerCase{"am", "MR0 050000500000050    ;", 5, MemoryData::receive, Kind::tuned, {5'000'000, '5'}, ""},
        AnswerCase{"fsk", "MR0 050001407000060    ;", 5, MemoryData::receive, Kind::tuned, {14'070'000, '6'}, ""},
        AnswerCase{"transmit_data", "MR1 990000183000010    ;", 99, MemoryData::transmit, Kind::tuned, {1'830'000, '1'}, ""},
        AnswerCase{"lowest_tuned", "MR0 000000010000010    ;", 0, MemoryData::receive, Kind::tuned, {100'000, '1'}, ""},
        AnswerCase{"highest_tuned", "MR0 000003000000050    ;", 0, MemoryData::receive, Kind::tuned, {30'000'000, '5'}, ""},
        AnswerCase{"empty_channel", "MR0 170000000000000    ;", 17, MemoryData::receive, Kind::empty, {}, ""},
        AnswerCase{"empty_transmit", "MR1 950000000000000    ;", 95, MemoryData::transmit, Kind::empty, {}, ""},
        AnswerCase{"below_the_lowest", "MR0 000000009999910    ;", 0, MemoryData::receive, Kind::odd, {}, "outside 0.1-30 MHz"},
        AnswerCase{"above_the_highest", "MR0 000003000000150    ;", 0, MemoryData::receive, Kind::odd, {}, "outside 0.1-30 MHz"},
        AnswerCase{"no_answer", "", 3, MemoryData::receive, Kind::odd, {}, "no answer"},
        AnswerCase{"cut_at_the_pause", "MR0 030001425000", 3, MemoryData::receive, Kind::odd, {}, "cut short: 16 of 24"},
        AnswerCase{"stray_byte_before", "xMR0 030001425000020    ;", 3, MemoryData::receive, Kind::odd, {}, "25 characters"},
        AnswerCase{"unknown_command", "?;", 3, MemoryData::receive, Kind::odd, {}, "cut short"},
        AnswerCase{"the_channel_before", "MR0 020001425000020    ;", 3, MemoryData::receive, Kind::odd, {}, "channel 02 on channel 03"},
        AnswerCase{"transmit_on_receive_line", "MR1 930001425000020    ;", 93, MemoryData::receive, Kind::odd, {}, "transmit data on a receive line"},
        AnswerCase{"mode_seven", "MR0 030001425000070    ;", 3, MemoryData::receive, Kind::odd, {}, "unknown mode digit 7"},
        AnswerCase{"frequency_without_mode", "MR0 030001425000000    ;", 3, MemoryData::receive, Kind::odd, {}, "unknown mode digit 0"},
        AnswerCase{"letters_in_the_frequency", "MR0 03000142500x020    ;", 3, MemoryData::receive, Kind::odd, {}, "not 11 digits"},
        AnswerCase{"control_bytes_for_the_channel", "MR0 \x1b[0001425000020    ;", 3, MemoryData::receive, Kind::odd, {}, "not a memory answer"},
        AnswerCase{"control_byte_for_the_mode", "MR0 0300014250000\x1b" "0    ;", 3, MemoryData::receive, Kind::odd, {}, "not a digit"},
        AnswerCase{"garbage_of_the_right_length", "abcdefghijklmnopqrstuvwx", 3, MemoryData::receive, Kind::odd, {}, "not a memory answer"}),
    tq27::testing::CaseName());

TEST(ModeNames, AreTheNamesChannelListsUseAndReadInAnyCase) {
  const std::vector<std::pair<char, std::string>> modes = {
      {'1', "LSB"}, {'2', "USB"}, {'3', "CW"}, {'4', "FM"}, {'5', "AM"}, {'6', "FSK"}};
  for (const auto& [digit, name] : modes) {
    EXPECT_EQ(mode_name(digit), name);
    EXPECT_EQ(mode_digit(name), digit);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(mode_digit(lower), digit);
  }
  EXPECT_EQ(mode_digit("RTTY"), '6');
  for (const char* unknown : {"", "NFM", "WFM", "DV", "USB ", "C"}) {
    EXPECT_FALSE(mode_digit(unknown)) << unknown;
  }
  EXPECT_FALSE(mode_name('0'));
  EXPECT_FALSE(mode_name('7'));
}

TEST(Megahertz, ReadAsChannelListsWriteThemAndWrittenWithSixDecimals) {
  const std::vector<std::pair<std::string, std::uint64_t>> read = {
      {"14.25", 14'250'000}, {"7.030000", 7'030'000}, {"28", 28'000'000}, {".5", 500'000},
      {"0.1", 100'000}, {"14.2500000", 14'250'000}, {"3.", 3'000'000}, {"1.000001", 1'000'001}};
  for (const auto& [text, hz] : read) EXPECT_EQ(parse_megahertz(text), hz) << text;
  for (const char* text : {"", ".", "14,25", "14.2500001", "1234567", "-1", "1e6", " 14", "14.2.5"}) {
    EXPECT_FALSE(parse_megahertz(text)) << text;
  }
  EXPECT_EQ(megahertz_text(14'250'000), "14.250000");
  EXPECT_EQ(megahertz_text(100'000), "0.100000");
  EXPECT_EQ(megahertz_text(30'000'000), "30.000000");
}

TEST(MemoryAnswerText, IsWhatTheRadioAnswers) {
  EXPECT_EQ(memory_answer(MemoryData::receive, 5, ChannelSetting{7'030'000, '3'}),
            "MR0 050000703000030    ;");
  EXPECT_EQ(memory_answer(MemoryData::transmit, 90, ChannelSetting{14'225'000, '2'}),
            "MR1 900001422500020    ;");
  EXPECT_EQ(memory_answer(MemoryData::receive, 0), "MR0 000000000000000    ;");
}

// A split channel's two answers, and the row they make.
struct SplitCase {
  const char* name;
  std::string receive;
  std::string transmit;
  MemoryRow::Kind kind;
  MemoryRow::Transmit transmit_side;
  std::uint64_t transmit_hz;
  friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }
};

class SplitChannelRow : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitChannelRow, MapsAndGivesBackBothAnswers) {
  const SplitCase& c = GetParam();
  MemoryBank bank;
  bank.receive_answer[93] = c.receive;
  bank.transmit_answer_of(93) = c.transmit;
  const MemoryRow row = memory_row(bank, 93);
  ASSERT_EQ(row.kind, c.kind);
  if (c.kind == MemoryRow::Kind::tuned) {
    EXPECT_EQ(row.transmit, c.transmit_side);
    if (c.transmit_side == MemoryRow::Transmit::split) {
      EXPECT_EQ(row.transmit_hz, c.transmit_hz);
    }
  }
  MemoryBank rebuilt;
  store_row(rebuilt, row);
  EXPECT_EQ(rebuilt.receive_answer[93], c.receive);
  EXPECT_EQ(rebuilt.transmit_answer_of(93), c.transmit);
}

const std::string rx_usb = "MR0 930002129500020    ;";

INSTANTIATE_TEST_SUITE_P(
    Channel93, SplitChannelRow,
    ::testing::Values(
        SplitCase{"split", rx_usb, "MR1 930002134500020    ;", MemoryRow::Kind::tuned, MemoryRow::Transmit::split, 21'345'000},
        SplitCase{"simplex", rx_usb, "MR1 930002129500020    ;", MemoryRow::Kind::tuned, MemoryRow::Transmit::same, 0},
        SplitCase{"transmit_never_set", rx_usb, "MR1 930000000000000    ;", MemoryRow::Kind::tuned, MemoryRow::Transmit::none, 0},
        SplitCase{"both_empty", "MR0 930000000000000    ;", "MR1 930000000000000    ;", MemoryRow::Kind::empty, MemoryRow::Transmit::same, 0},
        SplitCase{"transmit_in_another_mode", rx_usb, "MR1 930002134500010    ;", MemoryRow::Kind::raw, MemoryRow::Transmit::same, 0},
        SplitCase{"transmit_not_answered", rx_usb, "", MemoryRow::Kind::raw, MemoryRow::Transmit::same, 0},
        SplitCase{"transmit_without_receive", "MR0 930000000000000    ;", "MR1 930002134500020    ;", MemoryRow::Kind::raw, MemoryRow::Transmit::same, 0},
        SplitCase{"receive_cut", "MR0 9300021", "MR1 930002134500020    ;", MemoryRow::Kind::raw, MemoryRow::Transmit::same, 0}),
    tq27::testing::CaseName());

TEST(ChannelRow, BelowNinetyHasNoTransmitSide) {
  MemoryBank bank;
  bank.receive_answer[89] = "MR0 890000703000030    ;";
  bank.transmit_answer_of(90) = "not looked at";
  const MemoryRow row = memory_row(bank, 89);
  EXPECT_EQ(row.kind, MemoryRow::Kind::tuned);
  EXPECT_EQ(row.receive, (ChannelSetting{7'030'000, '3'}));
  MemoryBank rebuilt;
  store_row(rebuilt, row);
  EXPECT_EQ(rebuilt.receive_answer[89], bank.receive_answer[89]);
  EXPECT_EQ(rebuilt.transmit_answer_of(90), "");
  EXPECT_EQ(rebuilt.mode_label[89], " CW");
}

}  // namespace
}  // namespace tq27
