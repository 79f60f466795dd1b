// What a client's set may take as known of the radio: the latest whole status answer, updated
// by tq27's own commands, forgotten by anything that may have changed it and by its age.

#include "link/known_status.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using Clock = KnownStatus::Clock;

const Clock::time_point heard_at{10s};
const std::string split_on_vfo_b = if_answer({.function = '1', .split = '1'});

struct Known {
  std::optional<RadioFunction> function;
  std::optional<bool> split;
  std::optional<bool> transmitting;
  bool operator==(const Known&) const = default;
};

Known known_of(const KnownStatus& status, Clock::time_point now) {
  return {status.function(1s, now), status.split(1s, now), status.transmitting(1s, now)};
}

void PrintTo(const Known& known, std::ostream* out) {
  const auto text = [](const auto& part) {
    return part ? std::to_string(static_cast<int>(*part)) : std::string("?");
  };
  *out << "function " << text(known.function) << ", split " << text(known.split)
       << ", transmitting " << text(known.transmitting);
}

// After the status answer of a radio on VFO B, split, receiving: one command line.
struct SentCase {
  const char* name;
  const char* line;
  Known after;
};

class KnownStatusLine : public ::testing::TestWithParam<SentCase> {};

TEST_P(KnownStatusLine, UpdatesOrForgetsWhatTheStatusTold) {
  KnownStatus status;
  status.answer_taken("IF;", split_on_vfo_b, heard_at);
  status.line_sent(GetParam().line, heard_at + 100ms);
  EXPECT_EQ(known_of(status, heard_at + 100ms), GetParam().after);
}

constexpr auto a = RadioFunction::vfo_a;
constexpr auto b = RadioFunction::vfo_b;
constexpr auto memory = RadioFunction::memory;
constexpr Known as_heard{b, true, false};
constexpr Known nothing{};

INSTANTIATE_TEST_SUITE_P(
    Table, KnownStatusLine,
    ::testing::Values(
        SentCase{"StatusQuery", "IF;", as_heard},
        SentCase{"VfoQuery", "FA;", as_heard},
        SentCase{"Identification", "ID;", as_heard},
        SentCase{"MemoryQuery", "MR0005;", as_heard},
        SentCase{"FrequencyA", "FA00007074000;", as_heard},
        SentCase{"FrequencyB", "FB00007050000;", as_heard},
        SentCase{"Mode", "MD3;", as_heard},
        SentCase{"Channel", "MC 05;", as_heard},
        SentCase{"MemoryWrite", "MW0005000142500002;", as_heard},
        SentCase{"VfoA", "FN0;", {a, true, false}},
        SentCase{"Memory", "FN2;", {memory, true, false}},
        SentCase{"SplitOff", "SP0;", {b, false, false}},
        SentCase{"Transmit", "TX;", {b, true, true}},
        SentCase{"Receive", "RX;", as_heard},
        // What else the radio is told may change anything (the operator's keys at the status
        // display among them).
        SentCase{"Rit", "RT1;", nothing},
        SentCase{"StepUp", "UP;", nothing},
        SentCase{"Lock", "LK1;", nothing},
        SentCase{"FunctionOutOfRange", "FN3;", nothing},
        SentCase{"ModeQueryLike", "MD;", nothing}),
    tq27::testing::CaseName());

struct AnswerCase {
  const char* name;
  const char* query;
  std::string answer;
  Known after;
};

class KnownStatusAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(KnownStatusAnswer, OnlyAWholeStatusAnswerTellsAndABadOneForgets) {
  KnownStatus status;
  status.line_sent("FN2;", heard_at);
  status.line_sent("TX;", heard_at);
  status.answer_taken(GetParam().query, GetParam().answer, heard_at + 100ms);
  EXPECT_EQ(known_of(status, heard_at + 100ms), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownStatusAnswer,
    ::testing::Values(
        AnswerCase{"WholeStatus", "IF;", split_on_vfo_b, as_heard},
        AnswerCase{"VfoAnswerLeavesIt", "FA;", "FA00014250000;", {memory, std::nullopt, true}},
        AnswerCase{"MemoryAnswerLeavesIt", "MR0005;", "MR0005000142500002;",
                   {memory, std::nullopt, true}},
        AnswerCase{"Empty", "FA;", "", nothing},
        AnswerCase{"AnotherCommandsAnswer", "IF;", "FA00014250000;", nothing},
        AnswerCase{"StatusCutShort", "IF;", split_on_vfo_b.substr(0, 30), nothing},
        AnswerCase{"StatusWithoutItsSemicolon", "IF;",
                   split_on_vfo_b.substr(0, split_on_vfo_b.size() - 1), nothing}),
    tq27::testing::CaseName());

TEST(KnownStatus, EachPartStandsForItsAgeFromItsOwnAnswerOrCommand) {
  KnownStatus status;
  status.answer_taken("IF;", split_on_vfo_b, heard_at);
  status.line_sent("FN0;", heard_at + 600ms);
  EXPECT_EQ(known_of(status, heard_at + 1s), (Known{a, true, false}));
  // The status answer's split and transmitting are past their age; the "FN0;" is not.
  EXPECT_EQ(known_of(status, heard_at + 1001ms), (Known{a, std::nullopt, std::nullopt}));
  EXPECT_EQ(known_of(status, heard_at + 1601ms), nothing);
}

// Until when the function stands, from the answer or command that told it last.
TEST(KnownStatus, TheFunctionStandsUntilItsAgeFromWhatToldItLast) {
  KnownStatus status;
  EXPECT_EQ(status.function_until(1s, heard_at), std::nullopt);
  status.answer_taken("IF;", split_on_vfo_b, heard_at);
  EXPECT_EQ(status.function_until(1s, heard_at + 300ms), heard_at + 1s);
  status.line_sent("FN0;", heard_at + 600ms);
  EXPECT_EQ(status.function_until(1s, heard_at + 1s), heard_at + 1600ms);
  EXPECT_TRUE(status.function(1s, heard_at + 1600ms).has_value());
  EXPECT_EQ(status.function_until(1s, heard_at + 1601ms), std::nullopt);
  EXPECT_FALSE(status.function(1s, heard_at + 1601ms).has_value());
}

// Each VFO's mode, for the VFO the radio does not report: what a status answer showed on it, or
// the "MD" sent while the radio was known to be on it.
struct ModeStep {
  const char* line;        // a command line sent, or
  std::string status;      // a status answer taken
};
struct ModeCase {
  const char* name;
  std::vector<ModeStep> steps;
  std::optional<char> mode_a;
  std::optional<char> mode_b;
};

class KnownModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(KnownModes, AreWhatWasLastSeenOrSetOnEachVfo) {
  KnownStatus status;
  Clock::time_point at = heard_at;
  for (const ModeStep& step : GetParam().steps) {
    at += 100ms;
    if (step.line != nullptr) {
      status.line_sent(step.line, at);
    } else {
      status.answer_taken("IF;", step.status, at);
    }
  }
  EXPECT_EQ(status.mode_on(a), GetParam().mode_a);
  EXPECT_EQ(status.mode_on(b), GetParam().mode_b);
  EXPECT_EQ(status.mode_on(memory), std::nullopt);
}

const std::string cw_on_vfo_a = if_answer({.mode = '3', .function = '0'});
const std::string usb_on_vfo_b = if_answer({.mode = '2', .function = '1'});
const std::string fm_in_memory = if_answer({.mode = '4', .function = '2'});

INSTANTIATE_TEST_SUITE_P(
    Table, KnownModes,
    ::testing::Values(
        ModeCase{"NothingHeard", {}, std::nullopt, std::nullopt},
        ModeCase{"StatusTellsItsVfosOnly", {{nullptr, cw_on_vfo_a}}, '3', std::nullopt},
        // rigctld's X and flrig's set_modeB from VFO A.
        ModeCase{"SetOnTheOtherVfo",
                 {{nullptr, cw_on_vfo_a}, {"FN1;", ""}, {"MD1;", ""}, {"FN0;", ""}}, '3', '1'},
        ModeCase{"BothVfosSeen", {{nullptr, cw_on_vfo_a}, {"FN1;", ""}, {nullptr, usb_on_vfo_b}},
                 '3', '2'},
        // Outlives the function's going back, and frequency sets.
        ModeCase{"KeptOnTheOtherVfo",
                 {{nullptr, usb_on_vfo_b}, {"FN0;", ""}, {"FA00007074000;", ""},
                  {nullptr, cw_on_vfo_a}},
                 '3', '2'},
        // Not known which VFO the radio is on: the mode set is no VFO's.
        ModeCase{"SetWithTheFunctionUnknown", {{"MD1;", ""}}, std::nullopt, std::nullopt},
        // In memory operation a mode set is the channel's.
        ModeCase{"SetInMemory", {{nullptr, usb_on_vfo_b}, {"FN2;", ""}, {"MD3;", ""}}, std::nullopt,
                 '2'},
        ModeCase{"StatusInMemory", {{nullptr, fm_in_memory}}, std::nullopt, std::nullopt},
        ModeCase{"ForgottenWithTheRest", {{nullptr, usb_on_vfo_b}, {"UP;", ""}}, std::nullopt,
                 std::nullopt},
        ModeCase{"ForgottenAtSilence", {{nullptr, usb_on_vfo_b}, {nullptr, ""}}, std::nullopt,
                 std::nullopt}),
    tq27::testing::CaseName());

TEST(KnownModes, ASetCountsForTheVfoOnlyWhileItIsFresh) {
  // The panel may have gone over to VFO A since the status answer: a mode set sent blindly then
  // (rigctld's M) is no VFO's.
  KnownStatus status;
  status.answer_taken("IF;", usb_on_vfo_b, heard_at);
  // Fresh for a second.
  status.line_sent("MD1;", heard_at + 1s);
  EXPECT_EQ(status.mode_on(b), '1');
  status.line_sent("MD3;", heard_at + 1s + 1ms);
  EXPECT_EQ(status.mode_on(b), '1');
}

TEST(KnownModes, AnAnswerWholeBeforeAModeSetDoesNotUndoIt) {
  // The status was whole in the receive buffer when "MD1;" went out inside the poll's pause.
  KnownStatus status;
  status.answer_taken("IF;", usb_on_vfo_b, heard_at);
  status.line_sent("MD1;", heard_at + 150ms);
  status.answer_taken_before_sets("IF;", usb_on_vfo_b, heard_at + 100ms);
  EXPECT_EQ(status.mode_on(b), '1');
}

TEST(KnownStatus, ForgetLeavesNothing) {
  KnownStatus status;
  status.answer_taken("IF;", split_on_vfo_b, heard_at);
  status.forget();
  EXPECT_EQ(known_of(status, heard_at), nothing);
}

}  // namespace
}  // namespace tq27
