// The texts formed from one answer: the mode label of the read-out and the channel entry of
// the two channel pages.

#include <gtest/gtest.h>

#include <string>

#include "memory/memory_bank.h"
#include "memory/memory_fixture.h"
#include "memory/memory_pages.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

using memory_testing::lines3;
using memory_testing::memory_answer;

const std::string usb_05 = memory_answer('0', 5, "00014250000", '2');  // 14.250.00 USB

struct LabelCase {
  const char* name;
  std::string answer;
  std::string label;
  friend void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }
};

class MemoryModeLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MemoryModeLabel, ComesFromPositionEighteen) {
  EXPECT_EQ(memory_mode_label(GetParam().answer), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MemoryModeLabel,
    ::testing::Values(
        LabelCase{"lsb", memory_answer('0', 1, "00007050000", '1'), "LSB"},
        LabelCase{"usb", usb_05, "USB"},
        LabelCase{"cw", memory_answer('0', 1, "00007050000", '3'), " CW"},
        LabelCase{"fm", memory_answer('0', 1, "00029600000", '4'), " FM"},
        LabelCase{"am", memory_answer('0', 1, "00007050000", '5'), " AM"},
        LabelCase{"fsk", memory_answer('0', 1, "00007050000", '6'), "FSK"},
        // An empty channel as the radio answers it: mode "0".
        LabelCase{"digit_zero", memory_answer('0', 1, "00000000000", '0'), lines3},
        LabelCase{"digit_seven", memory_answer('0', 1, "00007050000", '7'), lines3},
        LabelCase{"letter", memory_answer('0', 1, "00007050000", 'U'), lines3},
        LabelCase{"seventeen_characters", usb_05.substr(0, 17), lines3},
        LabelCase{"eighteen_characters", usb_05.substr(0, 18), "USB"},
        LabelCase{"empty", "", lines3},
        // The rest of a late answer in front of the current one: position 18 falls on the
        // current answer's 12th character, a frequency digit "2", and is read all the same.
        LabelCase{"late_answer_in_front", "0    ;" + usb_05, "USB"},
        LabelCase{"two_late_bytes_in_front", ";\r" + usb_05, lines3}),
    tq27::testing::CaseName());

struct EntryCase {
  const char* name;
  std::string answer;
  std::string entry;
  friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }
};

class ChannelEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ChannelEntry, IsBuiltFromTheReceiveAnswer) {
  MemoryBank bank;
  bank.receive_answer[5] = GetParam().answer;
  bank.mode_label[5] = memory_mode_label(GetParam().answer);
  const std::string entry = channel_entry(bank, 5);
  EXPECT_EQ(entry, GetParam().entry);
}

const std::string dashes14(14, '\xC4');

INSTANTIATE_TEST_SUITE_P(
    Answers, ChannelEntry,
    ::testing::Values(
        EntryCase{"complete", usb_05, "05  14.250.00  USB        "},
        EntryCase{"unknown_mode", memory_answer('0', 5, "00014250000", '9'),
                  "05  14.250.00  " + lines3 + "        "},
        // Positions 10-17 all zeros mark an empty channel, whatever else the answer holds.
        EntryCase{"empty_channel", memory_answer('0', 5, "00000000000", '0'),
                  "05  " + dashes14 + "        "},
        EntryCase{"zero_frequency_with_a_mode", memory_answer('0', 5, "12300000000", '2'),
                  "05  " + dashes14 + "        "},
        // Ten hertz is not empty, and neither are seven zeros with position 17 missing.
        EntryCase{"ten_hertz", memory_answer('0', 5, "00000000010", '2'),
                  "05  00.000.01  USB        "},
        EntryCase{"seven_zeros_then_the_end", "MR0 05000" + std::string(7, '0'),
                  "05  00.000.00  " + lines3 + "        "},
        EntryCase{"short", "MR0 050001", "05  1..  " + lines3 + "        "},
        EntryCase{"no_answer", "", "05  ..  " + lines3 + "        "},
        // A late answer's tail in front shifts the fixed positions; nothing is realigned.
        EntryCase{"late_answer_in_front", "0    ;" + usb_05, "05   0.500.01  USB        "}),
    tq27::testing::CaseName());

// Three entries to a row hold only while no entry is wider than a column of 26, whatever
// the radio (or a late answer, or line noise) put in the bank.
TEST(ChannelEntryWidth, NeverWiderThanAColumn) {
  const std::string odd_answers[] = {
      std::string(200, '9'),
      "MR0 05" + std::string(100, '1') + "2",
      usb_05 + usb_05 + usb_05,
      std::string("MR0 05\x1b[2J\r\n\x07\x00\xff\xfe", 16) + std::string(30, '\x01'),
      memory_answer('0', 5, "99999999999", '6'),
  };
  for (const std::string& answer : odd_answers) {
    MemoryBank bank;
    bank.receive_answer[5] = answer;
    bank.mode_label[5] = memory_mode_label(answer);
    EXPECT_LE(channel_entry(bank, 5).size(), 26u) << ::testing::PrintToString(answer);
  }
}

TEST(ChannelEntryNumber, HasTwoDigitsOnBothPages) {
  const MemoryBank bank = memory_testing::silent_bank();
  EXPECT_EQ(channel_entry(bank, 0).substr(0, 4), "00  ");
  EXPECT_EQ(channel_entry(bank, 7).substr(0, 4), "07  ");
  EXPECT_EQ(channel_entry(bank, 45).substr(0, 4), "45  ");
  EXPECT_EQ(channel_entry(bank, 89).substr(0, 4), "89  ");
}

TEST(PageCycle, DownWalksForwardAndUpWalksBack) {
  const MemoryPage order[] = {MemoryPage::page_00_44, MemoryPage::page_45_89,
                              MemoryPage::split_page};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(page_after(order[i]), order[(i + 1) % 3]);
    EXPECT_EQ(page_before(order[(i + 1) % 3]), order[i]);
  }
}

}  // namespace
}  // namespace tq27
