#include "status/status_display.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_serial_radio.h"
#include "support/fake_terminal.h"
#include "support/screen_line.h"
#include "support/terminal_keys.h"
#include "radio_answers.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

using testing::FakeSerialRadio;
using testing::FakeTerminal;
using testing::RadioState;
namespace terminal_keys = testing::terminal_keys;

// The whole procedure as the menu runs it: the radio types the operator's keys at chosen
// status queries, so each key arrives during a known cycle.
class StatusDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    radio.respond = [this](const std::string& line) {
      if (line == "IF;") {
        ++status_queries;
        const auto key = keys_at_query.find(status_queries);
        if (key != keys_at_query.end()) terminal.type(key->second);
      }
      return silent ? std::string() : state_of_radio.respond(line);
    };
  }

  std::vector<std::string> commands_sent() const {
    std::vector<std::string> commands;
    for (const std::string& line : radio.lines) {
      if (line != "IF;" && line != "FA;" && line != "FB;" && line.compare(0, 2, "MR") != 0) {
        commands.push_back(line);
      }
    }
    return commands;
  }

  std::string cells(int row, int column, std::size_t width) const {
    return console.screen().row_text(row).substr(static_cast<std::size_t>(column - 1), width);
  }

  FakeTerminal terminal;
  Console console{terminal};
  FakeSerialRadio radio;
  RadioState state_of_radio;
  bool silent = false;
  int status_queries = 0;
  std::map<int, std::string> keys_at_query;
  testing::ScreenLine screen_line{radio.hooks(), "COM1", {}};
};

TEST_F(StatusDisplayTest, OpensTheLinkWithTwoStopBitsAndClosesItOnAltX) {
  keys_at_query = {{2, terminal_keys::alt_x}};
  status_display(console, screen_line());
  EXPECT_EQ(radio.opens, 1);
  EXPECT_EQ(radio.settings.baud, 4800);
  EXPECT_EQ(radio.settings.stop_bits, 2);
  EXPECT_FALSE(radio.open);
  EXPECT_EQ(status_queries, 2);
  EXPECT_EQ(cells(9, 7, 9), "14.250.00");
}

// The poll on the line, exchange by exchange: each query, its 150 counts (187.5 ms), one take,
// and nothing else between them; one opening for the whole display. A cycle that gets no
// answer waits for one in 1 ms steps (300 ms, 20 ms once the radio counts as off), drains the
// line (30 ms quiet) and starts again with "IF;".
struct LineCase {
  const char* name;
  std::set<int> unanswered;  // the cycles (from 1) in which the radio answers nothing
  int cycles;                // Alt X comes in the last
  std::vector<int> waited_ms;  // per cycle: 0 for a complete one
};

class StatusDisplayLine : public StatusDisplayTest,
                          public ::testing::WithParamInterface<LineCase> {};

TEST_P(StatusDisplayLine, EachCycleIsFourExchangesOfOneHundredAndFiftyCounts) {
  const LineCase& c = GetParam();
  radio.keep_events = true;
  keys_at_query = {{c.cycles, terminal_keys::alt_x}};
  radio.respond = [this, &c, inner = radio.respond](const std::string& line) {
    if (line == "IF;") silent = c.unanswered.count(status_queries + 1) > 0;
    return inner(line);
  };
  status_display(console, screen_line());

  std::vector<std::string> expected = {"open /dev/fake-com1 4800,n,8,2"};
  for (const int waited : c.waited_ms) {
    if (waited > 0) {
      expected.insert(expected.end(), {"line IF;", "sleep 187500"});
      expected.insert(expected.end(), static_cast<std::size_t>(waited), "sleep 1000");
      continue;
    }
    for (const std::string query : {"IF;", "FA;", "FB;", "MR0005;"}) {
      expected.insert(expected.end(),
                      {"line " + query, "sleep 187500", "take " + state_of_radio.respond(query)});
    }
  }
  expected.push_back("close");
  EXPECT_EQ(radio.events_of({"open", "line", "sleep", "take", "close"}), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, StatusDisplayLine,
    ::testing::Values(LineCase{"Complete", {}, 3, {0, 0, 0}},
                      LineCase{"AbandonedThenComplete", {1}, 2, {330, 0}},
                      // Three cycles unanswered count the radio as off.
                      LineCase{"Silent", {1, 2, 3, 4, 5}, 5, {330, 330, 330, 50, 50}}),
    tq27::testing::CaseName());

TEST_F(StatusDisplayTest, F4WalksFromVfoAToBToMemoryAndBackToA) {
  keys_at_query = {{1, terminal_keys::f4}, {2, terminal_keys::f4}, {3, terminal_keys::f4},
                   {4, terminal_keys::alt_x}};
  std::vector<std::string> shown;
  radio.respond = [this, &shown, inner = radio.respond](const std::string& line) {
    if (line == "IF;") shown.push_back(cells(14, 7, 6));
    return inner(line);
  };
  status_display(console, screen_line());
  EXPECT_EQ(commands_sent(), (std::vector<std::string>{"FN1;", "FN2;", "FN0;"}));
  // What the screen showed at the start of cycles 2 to 4.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
            (std::vector<std::string>{"  A   ", "  B   ", "Memory"}));
  EXPECT_EQ(cells(14, 7, 6), "  A   ");
}

TEST_F(StatusDisplayTest, F3TwiceTurnsSplitOnAndOff) {
  keys_at_query = {{1, terminal_keys::f3}, {2, terminal_keys::f3}, {3, terminal_keys::alt_x}};
  std::vector<std::string> split_shown;
  radio.respond = [this, &split_shown, inner = radio.respond](const std::string& line) {
    if (line == "IF;") split_shown.push_back(cells(7, 38, 5) + cells(9, 40, 2));
    return inner(line);
  };
  status_display(console, screen_line());
  EXPECT_EQ(commands_sent(), (std::vector<std::string>{"SP1;", "SP0;"}));
  ASSERT_EQ(split_shown.size(), 3u);
  EXPECT_EQ(split_shown[2], "SplitON");
  EXPECT_EQ(cells(7, 38, 5) + cells(9, 40, 2), "       ");
}

TEST_F(StatusDisplayTest, SilentRadioKeepsTheLastValuesAndAltXStillLeaves) {
  keys_at_query = {{6, terminal_keys::alt_x}};
  radio.respond = [this, inner = radio.respond](const std::string& line) {
    if (line == "IF;") silent = status_queries >= 1;  // answers for the first cycle only
    return inner(line);
  };
  status_display(console, screen_line());
  EXPECT_EQ(cells(9, 7, 9), "14.250.00");
  EXPECT_EQ(cells(14, 52, 14), "07.035.00   CW");
  const std::vector<std::string> after_first(radio.lines.begin() + 4, radio.lines.end());
  EXPECT_EQ(after_first, std::vector<std::string>(5, "IF;"));
  EXPECT_FALSE(radio.open);
}

TEST_F(StatusDisplayTest, EachRunStartsAfreshWithTheFrameAndNoLabels) {
  keys_at_query = {{1, terminal_keys::alt_x}};
  status_display(console, screen_line());
  ASSERT_EQ(cells(9, 20, 3), "USB");
  // The menu draws over the screen; then Alt D again, with a radio whose mode and function
  // digits are unknown: nothing is carried over from the first run.
  console.clear();
  state_of_radio.status.mode = '0';
  state_of_radio.status.function = '9';
  radio.respond = [this, inner = radio.respond](const std::string& line) {
    std::string answer = inner(line);
    if (line.compare(0, 2, "MR") == 0) answer[17] = '0';
    return answer;
  };
  keys_at_query = {{2, terminal_keys::alt_x}};
  status_display(console, screen_line());
  EXPECT_EQ(radio.opens, 2);
  EXPECT_EQ(cells(9, 20, 3), "   ");
  EXPECT_EQ(cells(14, 7, 6), "      ");
  EXPECT_EQ(cells(14, 52, 14), "07.035.00     ");
  EXPECT_EQ(console.screen().row_text(20).substr(29, 19), "Alt X for Main Menu");
}

}  // namespace
}  // namespace tq27
