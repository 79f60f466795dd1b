// The status display end to end: the real tq27 in tmux against tq27-sim. The simulator starts
// on VFO A at 14.250 MHz USB, VFO B at 7.050 MHz, memory channel 00 holding 1.840 MHz LSB.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace tq27::e2e {
namespace {

// The screen as shown with the simulator's first state, trailing blanks dropped.
const std::vector<std::string> live_screen = {
    "",
    "",
    "",
    "   ╔════════════════════════════════════════════════════════════════════╗",
    "   ║   Kenwood TS-440S         TQ-27                                    ║",
    "   ╠════════════╤════════╤═════════╤═══════╤════════════════════════════╣",
    "   ║ Frequency  │  Mode  │         │       │                            ║",
    "   ╟────────────┼────────┼─────────┼───────┼────────────────────────────╢",
    "   ║  14.250.00 │  USB   │ + 0.00  │       │     Receiving              ║",
    "   ╠════════════╧════════╧═════════╧═══════╧════════════════════════════╣",
    "   ╠═════════╤══════╤═════════════╤═════════════╤═══════════════════════╣",
    "   ║ VFO/MEM │ M-Ch │   VFO A     │    VFO B    │       MEMORY          ║",
    "   ╟─────────┼──────┼─────────────┼─────────────┼───────────────────────╢",
    "   ║    A    │  00  │  14.250.00  │  07.050.00  │  01.840.00  LSB       ║",
    "   ╚═════════╧══════╧═════════════╧═════════════╧═══════════════════════╝",
    "",
    "",
    " F1 - Change Frequency   F2 - Change Mode   F3 - Toggle Split   F4 - VFO/Memory",
    "",
    "                             Alt X for Main Menu",
    "",
    "",
    "",
    "",
    "",
};

const std::string one_cycle = "IF;\rFA;\rFB;\rMR0000;\r";

class StatusDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(start_program_at_menu(session));
    session.key("M-d");
    ASSERT_TRUE(session.wait_for("Receiving"));
  }

  // Every command line sent from `from` on, split at the byte 13.
  std::vector<std::string> lines_sent_since(std::size_t from) const {
    std::vector<std::string> lines;
    std::istringstream text(sim.received().substr(from));
    std::string line;
    while (std::getline(text, line, '\r')) lines.push_back(line);
    return lines;
  }

  // The lines sent from `from` on that are not the poll cycle's queries.
  std::vector<std::string> commands_sent_since(std::size_t from) const {
    std::vector<std::string> commands;
    for (const std::string& line : lines_sent_since(from)) {
      if (line != "IF;" && line != "FA;" && line != "FB;" && line != "MR0000;") {
        commands.push_back(line);
      }
    }
    return commands;
  }

  // Waits for a complete cycle that started after `from`: its values are on the screen then.
  void wait_next_cycle() {
    const std::size_t from = sim.received().size();
    ASSERT_TRUE(sim.wait_received(one_cycle + "IF;\r", default_deadline, from));
  }

  void expect_prompt_rows_blank() const {
    for (int r = 21; r <= 25; ++r) EXPECT_EQ(session.row(r), "") << "row " << r;
  }

  Simulator sim;
  TerminalSession session{program_command(), program_options(sim)};
};

TEST_F(StatusDisplay, ShowsTheRadiosLiveStateInTheFrame) {
  // The cycle asks in this order, the memory query naming the radio's current channel.
  ASSERT_TRUE(sim.wait_received("ID;\r" + one_cycle + one_cycle));
  ASSERT_TRUE(session.wait_row(14, live_screen[13]));
  EXPECT_EQ(session.screen(), live_screen);
}

TEST_F(StatusDisplay, F1SetsEitherVfoAndRefusesAnEntryOutOfRange) {
  const std::size_t from = sim.received().size();
  session.key("F1");
  ASSERT_TRUE(session.wait_for_row(23, "Enter Frequency in KHZ. ?"));
  session.type("7040.5");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for_row(24, "VFO A or B ??"));
  session.type("B");
  session.key("Enter");
  ASSERT_TRUE(sim.wait_received("FB00007040500;\r", default_deadline, from));
  ASSERT_TRUE(session.wait_for_row(14, "07.040.50"));
  expect_prompt_rows_blank();

  session.key("F1");
  ASSERT_TRUE(session.wait_for_row(23, "Enter Frequency in KHZ. ?"));
  session.type("14250.55");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for_row(24, "VFO A or B ??"));
  session.type("A");
  session.key("Enter");
  ASSERT_TRUE(sim.wait_received("FA00014250550;\r", default_deadline, from));
  // VFO A is the current VFO: the upper table shows it too.
  ASSERT_TRUE(session.wait_for_row(9, "14.250.55"));
  ASSERT_TRUE(session.wait_for_row(14, "14.250.55"));

  const std::size_t before_refusal = sim.received().size();
  session.key("F1");
  ASSERT_TRUE(session.wait_for_row(23, "Enter Frequency in KHZ. ?"));
  session.type("1e39");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for_row(24, "VFO A or B ??"));
  session.type("A");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for_row(25, "Frequency out of range"));
  session.type("x");
  ASSERT_TRUE(session.wait_gone("Frequency out of range"));
  wait_next_cycle();
  expect_prompt_rows_blank();
  EXPECT_EQ(commands_sent_since(before_refusal), std::vector<std::string>{});
  EXPECT_EQ(commands_sent_since(from),
            (std::vector<std::string>{"FB00007040500;", "FA00014250550;"}));
}

TEST_F(StatusDisplay, F2PassesOverSevenAndSendsThree) {
  const std::size_t from = sim.received().size();
  session.key("F2");
  ASSERT_TRUE(session.wait_row(21, "                   1. LSB       2. USB"));
  EXPECT_EQ(session.row(22), "                   3.  CW       4.  FM");
  EXPECT_EQ(session.row(23), "                   5.  AM       6. FSK");
  session.type("7");
  session.type("3");
  ASSERT_TRUE(sim.wait_received("MD3;\r", default_deadline, from));
  ASSERT_TRUE(session.wait_for_row(9, " CW"));
  expect_prompt_rows_blank();
  EXPECT_EQ(commands_sent_since(from), std::vector<std::string>{"MD3;"});
}

TEST_F(StatusDisplay, F3TwiceTurnsSplitOnAndOff) {
  const std::size_t from = sim.received().size();
  session.key("F3");
  ASSERT_TRUE(sim.wait_received("SP1;\r", default_deadline, from));
  ASSERT_TRUE(session.wait_for_row(7, "Split"));
  EXPECT_EQ(session.cells(9, 40, 2), "ON");
  session.key("F3");
  ASSERT_TRUE(sim.wait_received("SP0;\r", default_deadline, from));
  ASSERT_TRUE(session.wait_row(7, live_screen[6]));
  ASSERT_TRUE(session.wait_row(9, live_screen[8]));
  EXPECT_EQ(commands_sent_since(from), (std::vector<std::string>{"SP1;", "SP0;"}));
}

TEST_F(StatusDisplay, F4WalksVfoAVfoBMemoryAndBackToA) {
  const std::size_t from = sim.received().size();
  for (const char* label : {"  B   ", "Memory", "  A   "}) {
    session.key("F4");
    // Each F4 acts on what the screen shows, so wait for the radio's answer to the last.
    ASSERT_TRUE(session.wait_for_row(14, std::string("\u2551  ") + label + " \u2502")) << label;
  }
  EXPECT_EQ(commands_sent_since(from), (std::vector<std::string>{"FN1;", "FN2;", "FN0;"}));
}

TEST_F(StatusDisplay, AltXReturnsToTheMenuAndAltDDrawsAFreshScreen) {
  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  EXPECT_EQ(session.row(4), "");
  const std::size_t after_leaving = sim.received().size();
  session.key("M-d");
  ASSERT_TRUE(session.wait_for("Alt X for Main Menu"));
  ASSERT_TRUE(session.wait_row(14, live_screen[13]));
  EXPECT_EQ(session.screen(), live_screen);
  // The link was closed and opened again: the new cycles start with the status query.
  EXPECT_EQ(sim.received().substr(after_leaving, one_cycle.size()), one_cycle);
  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
}

TEST(StatusDisplaySilentRadio, FieldsStayBlankAndAltXLeaves) {
  // Only the identification is answered.
  Simulator sim({"--silent", "--faults-after", "1"});
  TerminalSession session(program_command(), program_options(sim));
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-d");
  ASSERT_TRUE(session.wait_for("Alt X for Main Menu"));
  const std::size_t from = sim.received().size();
  ASSERT_TRUE(sim.wait_received("IF;\rIF;\rIF;\r", default_deadline, from));
  EXPECT_EQ(session.row(9), "   ║            │        │         │       │                            ║");
  EXPECT_EQ(session.row(14), "   ║         │      │             │             │                       ║");
  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
}

}  // namespace
}  // namespace tq27::e2e
