#include "status/poll_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
using testing::RadioState;
using testing::status_answer;
namespace terminal_keys = testing::terminal_keys;

class PollCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    radio.respond = [this](const std::string& line) { return state_of_radio.respond(line); };
    draw_status_screen(console);
    frame = console.screen();
    link.open({"COM1", 2});
  }

  CycleEnd cycle() { return poll_cycle(console, link, state); }

  std::string cells(int row, int column, std::size_t width) const {
    return console.screen().row_text(row).substr(static_cast<std::size_t>(column - 1), width);
  }

  bool screen_is_frame() const {
    for (int r = 1; r <= 25; ++r) {
      if (console.screen().row_text(r) != frame.row_text(r)) return false;
    }
    return true;
  }

  FakeTerminal terminal;
  Console console{terminal};
  FakeSerialRadio radio;
  RadioState state_of_radio;
  RadioLink link{radio.hooks()};
  StatusState state;
  ScreenModel frame;
};

TEST_F(PollCycleTest, CompleteCycleAsksFourTimesAndDraws) {
  EXPECT_EQ(cycle(), CycleEnd::next_cycle);
  EXPECT_EQ(radio.written, "IF;\rFA;\rFB;\rMR0005;\r");
  EXPECT_EQ(cells(9, 7, 9), "14.250.00");
  EXPECT_EQ(cells(14, 24, 9), "07.040.50");
  EXPECT_EQ(cells(14, 52, 14), "07.035.00   CW");
  EXPECT_EQ(state.drawn_if_answer, status_answer());
}

TEST_F(PollCycleTest, MemoryQueryRepeatsCharacters27And28OfTheStatusAnswer) {
  struct Case {
    std::string if_answer;
    std::string memory_query;
  };
  const std::vector<Case> cases = {
      {status_answer(), "MR0005;"},
      {status_answer([](StatusFields& f) { f.channel = 99; }), "MR0099;"},
      {with_text_at(status_answer(), 27, "A;"), "MR00A;;"},
      {"IF" + std::string(25, '0'), "MR000;"},   // 27 characters: only one of the two
      {"IF" + std::string(24, '0'), "MR00;"},    // shorter than 27
  };
  for (const Case& c : cases) {
    radio.lines.clear();
    radio.respond = [&c](const std::string& line) -> std::string {
      if (line == "IF;") return c.if_answer;
      if (line == "FA;") return "FA;";
      if (line == "FB;") return "FB;";
      return "MR;";
    };
    cycle();
    ASSERT_EQ(radio.lines.size(), 4u) << c.if_answer;
    EXPECT_EQ(radio.lines[3], c.memory_query) << c.if_answer;
  }
}

struct FailureCase {
  std::string name;
  std::string failing_query;  // its answer is `answer`; the others are good
  std::string answer;
  std::vector<std::string> sent;
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class PrefixCheckTest : public PollCycleTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PrefixCheckTest, AbandonsTheCycleWithoutDrawingAndSendsNothingMore) {
  const FailureCase& c = GetParam();
  radio.respond = [this, &c](const std::string& line) {
    return line == c.failing_query ? c.answer : state_of_radio.respond(line);
  };
  EXPECT_EQ(cycle(), CycleEnd::next_cycle);
  EXPECT_EQ(radio.lines, c.sent);
  EXPECT_TRUE(screen_is_frame());
  EXPECT_TRUE(state.drawn_if_answer.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PrefixCheckTest,
    ::testing::Values(
        FailureCase{"SilentRadio", "IF;", "", {"IF;"}},
        FailureCase{"OneCharacter", "IF;", "I", {"IF;"}},
        FailureCase{"UnknownCommandReply", "IF;", "?;", {"IF;"}},
        FailureCase{"PrefixLaterInTheAnswer", "IF;", ";" + status_answer(), {"IF;"}},
        FailureCase{"LowerCase", "IF;", "if" + status_answer().substr(2), {"IF;"}},
        FailureCase{"VfoAWrong", "FA;", "FB00007040500;", {"IF;", "FA;"}},
        FailureCase{"VfoBSilent", "FB;", "", {"IF;", "FA;", "FB;"}},
        FailureCase{"MemoryWrong", "MR0005;", "?;", {"IF;", "FA;", "FB;", "MR0005;"}}),
    tq27::testing::CaseName());

TEST_F(PollCycleTest, AbandonedCycleKeepsWhatTheLastCompleteCycleDrew) {
  cycle();
  const std::string row9 = console.screen().row_text(9);
  const std::string row14 = console.screen().row_text(14);
  state_of_radio.status.hz = 3'500'000;
  radio.respond = [this](const std::string& line) {
    return line == "FB;" ? std::string() : state_of_radio.respond(line);
  };
  cycle();
  EXPECT_EQ(console.screen().row_text(9), row9);
  EXPECT_EQ(console.screen().row_text(14), row14);
}

TEST_F(PollCycleTest, LateAnswerCostsOneCycle) {
  // The status answer's last 10 bytes arrive only after its pause, in front of VFO A's.
  int status_queries = 0;
  radio.respond = [this, &status_queries](const std::string& line) {
    const std::string full = state_of_radio.respond(line);
    if (line == "IF;" && ++status_queries == 1) return full.substr(0, 28);
    if (line == "FA;" && status_queries == 1) return status_answer().substr(28) + full;
    return full;
  };
  cycle();
  EXPECT_TRUE(screen_is_frame());
  cycle();
  EXPECT_EQ(radio.lines, (std::vector<std::string>{"IF;", "FA;", "IF;", "FA;", "FB;", "MR0005;"}));
  EXPECT_EQ(cells(9, 7, 9), "14.250.00");
}

TEST_F(PollCycleTest, KeyTakenAfterTheCycleGoesToTheCommands) {
  terminal.type(terminal_keys::f3);
  EXPECT_EQ(cycle(), CycleEnd::next_cycle);
  EXPECT_EQ(radio.lines.back(), "SP1;");
  EXPECT_EQ(cells(7, 38, 5), "     ");  // split shows on the next cycle's answer
  cycle();
  EXPECT_EQ(cells(7, 38, 5), "Split");
}

TEST_F(PollCycleTest, AltXLeavesAfterAnAbandonedCycleOfASilentRadio) {
  radio.respond = [](const std::string&) { return std::string(); };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cycle(), CycleEnd::next_cycle);
  terminal.type(terminal_keys::alt_x);
  EXPECT_EQ(cycle(), CycleEnd::leave);
  EXPECT_TRUE(link.is_open());  // the display closes it as it returns
  EXPECT_EQ(radio.lines, std::vector<std::string>(4, "IF;"));
}

TEST_F(PollCycleTest, CommandsAfterAnAbandonedCycleActOnTheAnswerOnTheScreen) {
  cycle();  // split off, VFO A on the screen
  // A garbled status answer with "1" at 31 and 33 is taken and stored, but never drawn.
  radio.respond = [this](const std::string& line) {
    return line == "IF;" ? "XX" + std::string(36, '1') : state_of_radio.respond(line);
  };
  terminal.type(terminal_keys::f3);
  cycle();
  terminal.type(terminal_keys::f4);
  cycle();
  EXPECT_EQ(radio.lines,
            (std::vector<std::string>{"IF;", "FA;", "FB;", "MR0005;", "IF;", "SP1;", "IF;", "FN1;"}));
}

TEST_F(PollCycleTest, CommandsBeforeAnyCompleteCycleSendNothing) {
  radio.respond = [](const std::string&) { return std::string(); };
  terminal.type(terminal_keys::f3);
  cycle();
  terminal.type(terminal_keys::f4);
  cycle();
  EXPECT_EQ(radio.lines, (std::vector<std::string>{"IF;", "IF;"}));
}

}  // namespace
}  // namespace tq27
