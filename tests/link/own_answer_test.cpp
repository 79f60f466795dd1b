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

}  // namespace
}  // namespace tq27
