#include "status/operator_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "fake_serial_radio.h"
#include "support/case_names.h"
#include "support/fake_terminal.h"
#include "support/terminal_keys.h"
#include "radio_answers.h"
#include "status/status_screen.h"

namespace tq27 {
namespace {

using testing::FakeSerialRadio;
using testing::FakeTerminal;
using testing::status_answer;
namespace terminal_keys = testing::terminal_keys;

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    draw_status_screen(console);
    link.open({"COM1", 2});
  }

  std::string cells(int row, int column, std::size_t width) const {
    return console.screen().row_text(row).substr(static_cast<std::size_t>(column - 1), width);
  }

  // After F1 or F2: the prompt rows blank again and the whole screen the print area.
  void expect_band_cleared_and_lifted() const {
    for (int r = 21; r <= 25; ++r) EXPECT_EQ(cells(r, 1, 80), std::string(80, ' ')) << "row " << r;
    EXPECT_EQ(console.screen().band_top(), 1);
    EXPECT_EQ(console.screen().band_bottom(), 25);
    EXPECT_EQ(console.screen().cursor_row(), 1);
    EXPECT_EQ(console.screen().cursor_column(), 1);
  }

  FakeTerminal terminal;
  Console console{terminal};
  FakeSerialRadio radio;
  RadioLink link{radio.hooks()};
  StatusState state;
};

struct DispatchCase {
  std::string name;
  std::string key;
  std::vector<std::string> sent;
  CycleEnd end;
  friend void PrintTo(const DispatchCase& c, std::ostream* out) { *out << c.name; }
};

class DispatchTest : public CommandTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, RunsTheCommandOfTheKey) {
  const DispatchCase& c = GetParam();
  state.drawn_if_answer = status_answer();
  const std::string screen_before = console.screen().row_text(14);
  EXPECT_EQ(dispatch_key(c.key, console, link, state), c.end);
  EXPECT_EQ(radio.lines, c.sent);
  // Leaving closes nothing here: the display lets its line go as it returns.
  EXPECT_TRUE(link.is_open());
  EXPECT_EQ(console.screen().row_text(14), screen_before);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DispatchTest,
    ::testing::Values(DispatchCase{"F3", keys::f3, {"SP1;"}, CycleEnd::next_cycle},
                      DispatchCase{"F4", keys::f4, {"FN1;"}, CycleEnd::next_cycle},
                      DispatchCase{"AltX", keys::alt_x, {}, CycleEnd::leave},
                      DispatchCase{"Letter", "a", {}, CycleEnd::next_cycle},
                      DispatchCase{"CapitalX", "X", {}, CycleEnd::next_cycle},
                      DispatchCase{"Enter", keys::enter, {}, CycleEnd::next_cycle},
                      DispatchCase{"AltD", keys::alt_d, {}, CycleEnd::next_cycle},
                      DispatchCase{"F5", extended_key(63), {}, CycleEnd::next_cycle},
                      DispatchCase{"ScanCodeOfF1Alone", std::string(1, '\x3B'), {},
                                   CycleEnd::next_cycle}),
    tq27::testing::CaseName());

struct SwitchCase {
  char character;
  std::optional<std::string> split_command;
  std::optional<std::string> function_command;
};

TEST_F(CommandTest, F3AndF4SendAtMostOneCommandFromTheStatusAnswer) {
  const std::vector<SwitchCase> cases = {
      {'0', "SP1;", "FN1;"}, {'1', "SP0;", "FN2;"}, {'2', std::nullopt, "FN0;"},
      {'3', std::nullopt, std::nullopt}, {' ', std::nullopt, std::nullopt},
  };
  for (const SwitchCase& c : cases) {
    radio.lines.clear();
    toggle_split(link, status_answer([&c](StatusFields& f) { f.split = c.character; }));
    select_vfo_memory(link, status_answer([&c](StatusFields& f) { f.function = c.character; }));
    std::vector<std::string> expected;
    if (c.split_command) expected.push_back(*c.split_command);
    if (c.function_command) expected.push_back(*c.function_command);
    EXPECT_EQ(radio.lines, expected) << "character '" << c.character << "'";
  }
  radio.lines.clear();
  toggle_split(link, "IF" + std::string(30, '0'));  // 32 characters: no split switch
  select_vfo_memory(link, "IF" + std::string(28, '0'));
  toggle_split(link, "");
  select_vfo_memory(link, "");
  EXPECT_TRUE(radio.lines.empty());
}

struct FrequencyCase {
  std::string typed_frequency;
  std::string typed_vfo;
  std::string sent;
  friend void PrintTo(const FrequencyCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.typed_frequency);
  }
};

class ChangeFrequencyTest : public CommandTest,
                            public ::testing::WithParamInterface<FrequencyCase> {};

TEST_P(ChangeFrequencyTest, SendsTheEnteredFrequencyToTheTypedVfo) {
  const FrequencyCase& c = GetParam();
  terminal.type(c.typed_frequency + "\r");
  terminal.type(c.typed_vfo + "\r");
  std::string row23;
  std::string row24;
  radio.respond = [&](const std::string&) {
    row23 = cells(23, 1, 80);
    row24 = cells(24, 1, 80);
    return std::string();
  };
  change_frequency(console, link);
  EXPECT_EQ(radio.lines, std::vector<std::string>{c.sent});
  EXPECT_EQ(radio.written, c.sent + "\r");
  EXPECT_EQ(row23.substr(24), "Enter Frequency in KHZ. ? " + c.typed_frequency +
                                  std::string(30 - c.typed_frequency.size(), ' '));
  EXPECT_EQ(row24.substr(24), "VFO A or B ?? " + c.typed_vfo +
                                  std::string(42 - c.typed_vfo.size(), ' '));
  expect_band_cleared_and_lifted();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ChangeFrequencyTest,
    ::testing::Values(FrequencyCase{"14250", "A", "FA00014250000;"},
                      FrequencyCase{"7040.5", "B", "FB00007040500;"},
                      FrequencyCase{"14250.55", "A", "FA00014250550;"},
                      FrequencyCase{"16777.217", "A", "FA00016777216;"},
                      FrequencyCase{"21000.01", "B", "FB00021000010;"},
                      FrequencyCase{"123456", "A", "FA00023456000;"},
                      FrequencyCase{"-5", "A", "FA00099995000;"},
                      FrequencyCase{"", "", "F00000000000;"},
                      FrequencyCase{"abc", "b", "Fb00000000000;"},
                      FrequencyCase{"1147483.52", "A", "FA00047483520;"},
                      FrequencyCase{"&H3A98", "A", "FA00015000000;"},
                      FrequencyCase{"1.425E4", "B", "FB00014250000;"}),
    tq27::testing::CaseName(&FrequencyCase::typed_frequency));

// An entry that cannot be sent: a frequency beyond the radio's digits, or a VFO text with a
// ";", which would end the frequency command early and send the rest as a command of its
// own ("A;SP1" would also switch split on). Nothing goes to the radio; the notice stands on
// the band's last row, from column 25, until a key.
struct RefusedCase {
  std::string name;
  std::string frequency;
  std::string vfo;
  std::string notice;
  friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

const std::string frequency_refused = "Frequency out of range, nothing sent - press a key";
const std::string vfo_refused = "Not a VFO letter, nothing sent - press a key";

class RefusedEntryTest : public CommandTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedEntryTest, SendsNothingAndSaysSoUntilAKey) {
  const RefusedCase& c = GetParam();
  terminal.type(c.frequency + "\r");
  terminal.type(c.vfo + "\r");
  terminal.type("q");  // read the notice, then any key
  std::optional<std::string> notice_row;
  terminal.on_show = [&](const ScreenModel& screen) {
    if (screen.row_text(25).find("nothing sent") != std::string::npos) {
      notice_row = screen.row_text(25);
    }
  };
  change_frequency(console, link);
  EXPECT_TRUE(radio.lines.empty());
  EXPECT_EQ(radio.written, "");
  ASSERT_TRUE(notice_row.has_value());
  // The whole notice on the one row, after the prompt's 24 columns.
  EXPECT_EQ(notice_row->substr(24), c.notice + std::string(80 - 24 - c.notice.size(), ' '));
  EXPECT_TRUE(terminal.all_read());  // the key that closed the notice was taken
  expect_band_cleared_and_lifted();
}

INSTANTIATE_TEST_SUITE_P(
    BeyondTheLimitsOrTwoCommands, RefusedEntryTest,
    ::testing::Values(RefusedCase{"JustAbove", "1147483.6", "A", frequency_refused},
                      RefusedCase{"FarBelow", "-3147483.9", "A", frequency_refused},
                      RefusedCase{"Exponent39", "1e39", "A", frequency_refused},
                      RefusedCase{"Exponent36", "1e36", "A", frequency_refused},
                      RefusedCase{"BeyondDouble", "1e400", "A", frequency_refused},
                      RefusedCase{"Hexadecimal", "&HFFFFFFFFFF", "A", frequency_refused},
                      RefusedCase{"SecondCommand", "14250", "A;SP1", vfo_refused},
                      RefusedCase{"SemicolonAlone", "14250", ";", vfo_refused},
                      RefusedCase{"SemicolonAfterB", "14250", "B;", vfo_refused}),
    tq27::testing::CaseName());

struct ModeCase {
  std::string name;
  std::vector<std::string> typed;  // one key each
  std::string sent;
  friend void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }
};

class ChangeModeTest : public CommandTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ChangeModeTest, SendsTheFirstKeyThatIsNotSevenEightOrNine) {
  const ModeCase& c = GetParam();
  for (const std::string& key : c.typed) terminal.type(key);
  std::vector<std::string> menu;
  terminal.on_show = [&](const ScreenModel& screen) {
    menu = {screen.row_text(21), screen.row_text(22), screen.row_text(23), screen.row_text(24)};
  };
  change_mode(console, link);
  EXPECT_EQ(radio.written, c.sent + "\r");
  EXPECT_TRUE(terminal.all_read());
  ASSERT_EQ(menu.size(), 4u);
  const std::string blanks19(19, ' ');
  EXPECT_EQ(menu[0], blanks19 + "1. LSB       2. USB" + std::string(42, ' '));
  EXPECT_EQ(menu[1], blanks19 + "3.  CW       4.  FM" + std::string(42, ' '));
  EXPECT_EQ(menu[2], blanks19 + "5.  AM       6. FSK" + std::string(42, ' '));
  EXPECT_EQ(menu[3], std::string(80, ' '));
  expect_band_cleared_and_lifted();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChangeModeTest,
    ::testing::Values(ModeCase{"Three", {"3"}, "MD3;"},
                      ModeCase{"SevenEightNinePassedOver", {"7", "8", "9", "3"}, "MD3;"},
                      ModeCase{"Zero", {"0"}, "MD0;"},
                      ModeCase{"Six", {"6"}, "MD6;"},
                      ModeCase{"Letter", {"9", "a"}, "MDa;"},
                      ModeCase{"Blank", {" "}, "MD ;"},
                      ModeCase{"Enter", {"\r"}, "MD\r;"},
                      ModeCase{"AltX", {terminal_keys::alt_x}, std::string("MD\0-;", 5)},
                      ModeCase{"F1", {terminal_keys::f1}, std::string("MD\0;;", 5)}),
    tq27::testing::CaseName());

TEST_F(CommandTest, ModeMenuWaitsOnWhileOnlySevenEightAndNineArrive) {
  terminal.type("7");
  terminal.type("8");
  terminal.type("9");
  // No further key: the console's wait would block, which the test terminal turns into an end.
  EXPECT_THROW(change_mode(console, link), Terminated);
  EXPECT_TRUE(radio.lines.empty());
}

}  // namespace
}  // namespace tq27
