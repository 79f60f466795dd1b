// Which answer is a command's own on a shared line: the pieces a take holds, and the link's
// take when an answer came late. The link runs on a fake serial line in fake time; each case's
// arrivals are times since the port opened, and the radio answers nothing by itself.

#include "link/own_answer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/radio_link.h"
#include "support/case_names.h"
#include "support/fake_serial_port.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

struct PiecesCase {
  const char* name;
  std::string taken;
  std::string command;
  std::optional<std::string> own;
};

class OwnAnswerPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(OwnAnswerPieces, IsTheLastWholeAnswerWithTheCommandsLetters) {
  EXPECT_EQ(own_answer(GetParam().taken, GetParam().command), GetParam().own);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnAnswerPieces,
    ::testing::Values(
        PiecesCase{"One", "FA00007074000;", "FA;", "FA00007074000;"},
        PiecesCase{"LateOneOfTheSameInFront", "FA00014250000;FA00007074000;", "FA;",
                   "FA00007074000;"},
        PiecesCase{"AnotherCommandsInFront", "FB00007050000;FA00007074000;", "FA;",
                   "FA00007074000;"},
        PiecesCase{"MemoryChannelByItsLetters", "MR0 04;MR0 05;", "MR0005;", "MR0 05;"},
        PiecesCase{"OnlyAnotherCommands", "FB00007050000;", "FA;", std::nullopt},
        PiecesCase{"CutOwnAfterAWholeLateOne", "FA00014250000;FA000070", "FA;",
                   "FA00014250000;"},
        PiecesCase{"Nothing", "", "FA;", std::nullopt},
        PiecesCase{"NoAnswerOfTheRadio", "?;", "FA;", std::nullopt}),
    testing::CaseName());

// One exchange: a command, a pause of 150 counts, the take.
RadioAnswer exchange(RadioLink& link, std::string_view command) {
  link.send_line(command);
  link.settle(150);
  return link.take_answer();
}

struct LateCase {
  const char* name;
  bool shared;
  // Arrivals after the first "FA;" was given up on (it is out at 9 ms, and its take ends near
  // 490 ms): the late answer, then the second "FA;"'s own.
  std::vector<std::pair<milliseconds, std::string>> arrivals;
  std::string second_take;
};

class LateAnswerOnTheLink : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateAnswerOnTheLink, TheNextTakeGetsItsOwnAnswerOnASharedLine) {
  testing::FakeSerial serial;
  serial.line->keep_events = false;
  serial.line->arrivals = GetParam().arrivals;
  RadioLink link(serial.hooks());
  link.open({"COM1", 2});
  link.resynchronise(GetParam().shared);
  EXPECT_EQ(exchange(link, "FA;"), "");
  serial.clock.now = serial.line->opened_at + 600ms;
  EXPECT_EQ(exchange(link, "FA;"), GetParam().second_take);
}

const std::string late = "FA00014250000;";
const std::string own = "FA00007074000;";

INSTANTIATE_TEST_SUITE_P(
    Cases, LateAnswerOnTheLink,
    ::testing::Values(
        // Waiting before the second command: it answers nothing asked since.
        LateCase{"WaitingBeforeTheCommand", true, {{550ms, late}, {700ms, own}}, own},
        // The screens' own line: what came, as it came.
        LateCase{"WaitingBeforeTheCommandUnshared", false, {{550ms, late}, {700ms, own}},
                 late + own},
        // In the second exchange's pause, its own answer right behind it.
        LateCase{"InThePauseWithItsSuccessorBehind", true, {{700ms, late}, {730ms, own}}, own},
        // Whole at the end of the pause, its successor still to come: followed for it.
        LateCase{"AtTheEndOfThePauseWithItsSuccessorAfter", true,
                 {{780ms, late}, {850ms, own}},
                 own},
        // Another command's late answer in front: the command's own is waited for.
        LateCase{"AnotherCommandsInFront", true,
                 {{780ms, "FB00007050000;"}, {1000ms, own}},
                 own},
        // The late answer never came: the one that comes is the command's own.
        LateCase{"NeverCame", true, {{700ms, own}}, own}),
    testing::CaseName());

// The radio answers each question once, in order, however late: an answer that comes after
// its exchange gave up is that exchange's, never a later one's. The first question is out at
// 9 ms and given up near 490 ms; the second goes out at 600 ms, after `set_between` if any,
// and its pause ends near 780 ms.
struct OwedCase {
  const char* name;
  std::string first;
  std::string set_between;
  std::string second;
  std::vector<std::pair<milliseconds, std::string>> arrivals;
  std::string second_take;
  friend void PrintTo(const OwedCase& c, std::ostream* out) { *out << c.name; }
};

class OwedAnswerOnTheLink : public ::testing::TestWithParam<OwedCase> {};

TEST_P(OwedAnswerOnTheLink, ALateAnswerIsNeverALaterQuestionsOwn) {
  const OwedCase& c = GetParam();
  testing::FakeSerial serial;
  serial.line->keep_events = false;
  serial.line->arrivals = c.arrivals;
  RadioLink link(serial.hooks());
  link.open({"COM1", 2});
  link.resynchronise(true);
  EXPECT_EQ(tq27::exchange(link, c.first), "");
  serial.clock.now = serial.line->opened_at + 600ms;
  if (!c.set_between.empty()) link.send_set_beside(c.set_between);
  EXPECT_EQ(tq27::exchange(link, c.second), c.second_take);
}

const std::string before_set = "IF00014250000     +000000 0012000    ;";
const std::string after_set = "IF00007074000     +000000 0012000    ;";
const std::string channel_04 = "MR0 040000703000030    ;";
const std::string channel_05 = "MR0 050001425000020    ;";
const std::string set_a = "FA00007074000;";

INSTANTIATE_TEST_SUITE_P(
    Cases, OwedAnswerOnTheLink,
    ::testing::Values(
        // The late answer alone in the read after a set: it tells of the radio before the
        // set, so the read times out rather than take it.
        OwedCase{"AloneAfterASet", "IF;", set_a, "IF;", {{700ms, before_set}}, ""},
        OwedCase{"AfterASetWithItsSuccessorClose", "IF;", set_a, "IF;",
                 {{700ms, before_set}, {730ms, after_set}}, after_set},
        OwedCase{"AfterASetWithItsSuccessorPastTheFollowing", "IF;", set_a, "IF;",
                 {{700ms, before_set}, {1000ms, after_set}}, after_set},
        // The first answer lost: the second question's own pays the first's debt, as the
        // late one would. A time-out, never an earlier value.
        OwedCase{"FirstLostAfterASet", "IF;", set_a, "IF;", {{700ms, after_set}}, ""},
        // The same question again with nothing between: the late answer is as good as its own.
        OwedCase{"SameQuestionAgain", "IF;", "", "IF;", {{700ms, before_set}}, before_set},
        // A read-out's channel asked again; a set to the VFO changes no channel.
        OwedCase{"SameChannelAgain", "MR0005;", set_a, "MR0005;", {{700ms, channel_05}},
                 channel_05},
        // Another channel's late answer never lands in this one.
        OwedCase{"AnotherChannelsLateAnswer", "MR0004;", "", "MR0005;", {{700ms, channel_04}},
                 ""},
        OwedCase{"AnotherChannelsLateAnswerThenItsOwn", "MR0004;", "", "MR0005;",
                 {{700ms, channel_04}, {730ms, channel_05}}, channel_05}),
    testing::CaseName());

}  // namespace
}  // namespace tq27
