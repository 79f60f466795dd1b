// The checker on small hand-made histories: each case a few requests and the radio's log
// around them, and the rule it must find broken (or none). These are the shapes of the faults
// the simulation is there to find: a read answered from before its set, a set answered before
// it went out, a set sent twice or after its time-out, a switch under a keyer, a lost answer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history_checker.h"
#include "support/case_names.h"

namespace tq27::simulation {
namespace {

TimePoint at(int ms) { return TimePoint{} + std::chrono::hours(1) + std::chrono::milliseconds(ms); }

tq27sim::RadioState state(char function, long long vfo_a, bool transmit = false) {
  tq27sim::RadioState s;
  s.function = function;
  s.vfo_a = static_cast<std::uint64_t>(vfo_a);
  s.transmit = transmit;
  return s;
}

Request set(int sent, int answered, long long hz, Outcome outcome = Outcome::ok) {
  Request r;
  r.client = 1;
  r.meaning = Meaning::set_frequency;
  r.value = hz;
  r.text = "F " + std::to_string(hz);
  r.sent_at = at(sent);
  if (outcome != Outcome::unanswered) r.answered_at = at(answered);
  r.outcome = outcome;
  return r;
}

Request read(int sent, int answered, long long hz) {
  Request r;
  r.client = 1;
  r.meaning = Meaning::read_frequency;
  r.text = "f";
  r.sent_at = at(sent);
  r.answered_at = at(answered);
  r.outcome = Outcome::ok;
  r.read_value = hz;
  return r;
}

HeardCommand heard(int ms, std::string text, tq27sim::RadioState after) {
  return {at(ms), std::move(text), after, false};
}

SentAnswer status_answer(int ms, tq27sim::RadioState s) {
  return {at(ms), "IF", "IF...;", false, s};
}

struct HistoryCase {
  std::string name;
  History history;
  std::vector<HeardCommand> heard;
  std::vector<SentAnswer> answers;
  std::string broken;  // the rule, or empty
};

class CheckerFinds : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(CheckerFinds, TheRuleBroken) {
  const HistoryCase& c = GetParam();
  const tq27sim::RadioModel radio(tq27sim::Model::ts440);
  const CheckResult result =
      check_history({c.history, c.heard, c.answers, radio, at(60'000), std::nullopt});
  std::vector<std::string> rules;
  for (const Violation& v : result.violations) rules.push_back(v.rule);
  if (c.broken.empty()) {
    EXPECT_TRUE(rules.empty()) << rules.front();
  } else {
    EXPECT_EQ(rules, std::vector<std::string>{c.broken});
  }
}

const tq27sim::RadioState before = state('0', 14'250'000);
const tq27sim::RadioState after_set = state('0', 14'074'000);

INSTANTIATE_TEST_SUITE_P(
    Table, CheckerFinds,
    ::testing::Values(
        HistoryCase{"ReadAfterItsSetFromTheRadio",
                    {set(0, 30, 14'074'000), read(40, 60, 14'074'000)},
                    {heard(20, "FA00014074000", after_set), heard(45, "IF", after_set)},
                    {status_answer(10, before), status_answer(45, after_set)}, ""},
        // One late answer: the read gets the answer to a query asked before the set.
        HistoryCase{"ReadAfterItsSetFromAnAnswerAskedBefore",
                    {set(0, 30, 14'074'000), read(40, 60, 14'250'000)},
                    {heard(20, "FA00014074000", after_set), heard(45, "IF", after_set)},
                    {status_answer(10, before), status_answer(45, after_set)},
                    "a read answers what the radio said"},
        // A burst: the set ahead of the read in the pipeline was answered before it was out.
        HistoryCase{"PipelinedReadBeforeItsSetWentOut",
                    {set(0, 1, 14'074'000), read(0, 2, 14'250'000)},
                    {heard(50, "FA00014074000", after_set)},
                    {status_answer(0, before)},
                    "a read answers what the radio said"},
        // VFO B in use: "FA;" tells VFO A, not the frequency in use.
        HistoryCase{"VfoAsAnswerIsNotTheVfoInUse",
                    {read(40, 60, 14'250'000)}, {heard(45, "FA", state('1', 14'250'000))},
                    {{at(45), "FA", "FA00014250000;", false, state('1', 14'250'000)}},
                    "a read answers what the radio said"},
        HistoryCase{"GarbledAnswerTellsNothing",
                    {read(40, 60, 14'250'000)}, {heard(45, "IF", before)},
                    {{at(45), "IF", "xyz", true, before}},
                    "a read answers what the radio said"},
        HistoryCase{"AnsweredSetNeverOnTheLine", {set(0, 30, 14'074'000)}, {}, {},
                    "an answered set is on the line once"},
        HistoryCase{"AnsweredSetTwiceOnTheLine", {set(0, 30, 14'074'000)},
                    {heard(20, "FA00014074000", after_set), heard(25, "FB00014074000", after_set)},
                    {}, "an answered set is on the line once"},
        HistoryCase{"TimedOutSetThatRan", {set(0, 900, 14'074'000, Outcome::timed_out)},
                    {heard(950, "FA00014074000", after_set)}, {}, "a time-out never ran"},
        HistoryCase{"RefusedSetThatRan", {set(0, 900, 14'074'000, Outcome::refused)},
                    {heard(950, "FA00014074000", after_set)}, {}, "a refused set never ran"},
        HistoryCase{"TimedOutSetThatNeverRan", {set(0, 900, 14'074'000, Outcome::timed_out)},
                    {}, {}, ""},
        HistoryCase{"SwitchWhileKeyed", {},
                    {heard(10, "TX", state('0', 14'250'000, true)),
                     heard(20, "FN1", state('1', 14'250'000, true)),
                     heard(30, "RX", state('1', 14'250'000))},
                    {}, "nothing switches while another keys"},
        HistoryCase{"SwitchAfterReceive", {},
                    {heard(10, "TX", state('0', 14'250'000, true)),
                     heard(15, "RX", state('0', 14'250'000)), heard(20, "MD3", before)},
                    {}, ""},
        HistoryCase{"LeftTransmitting", {}, {heard(10, "TX", state('0', 14'250'000, true))}, {},
                    "the radio is left receiving"},
        HistoryCase{"RequestNeverAnswered", {set(0, 0, 14'074'000, Outcome::unanswered)},
                    {heard(20, "FA00014074000", after_set)}, {}, "one answer a request"},
        HistoryCase{"AnswerNobodyAskedFor",
                    {[] {
                      Request stray = read(10, 10, 0);
                      stray.text = "(none)";
                      return stray;
                    }()},
                    {}, {}, "one answer a request"}),
    tq27::testing::CaseName());

// The read-out's file against the radio's memory: its own answers, in order; an empty
// channel, or its own garbled answer, only where the radio never answered its query whole.
TEST(CheckerFindsInTheMemoryFile, AChannelThatIsNotTheRadios) {
  const tq27sim::RadioModel radio(tq27sim::Model::ts440);
  std::vector<std::string> lines;
  for (int channel = 0; channel < 100; ++channel) {
    lines.push_back(radio.memory_answer(false, channel));
  }
  for (int channel = 90; channel < 100; ++channel) {
    lines.push_back(radio.memory_answer(true, channel));
  }
  const auto file = [](const std::vector<std::string>& answers) {
    std::string bytes;
    for (const std::string& a : answers) bytes += "\"" + a + "\"\r\n";
    return bytes;
  };
  const History none;
  const std::vector<SentAnswer> channel_5_answered{
      {at(5), "MR0005", radio.memory_answer(false, 5), false, {}},
      {at(6), "MR0009", "garbage", true, {}}};
  const auto violations = [&](const std::vector<std::string>& answers,
                              const std::vector<HeardCommand>& heard) {
    return check_history({none, heard, channel_5_answered, radio, at(0), file(answers)})
        .violations.size();
  };
  EXPECT_EQ(violations(lines, {}), 0u);
  std::vector<std::string> out_of_step = lines;
  out_of_step[12] = "IF00014250000     +000000 0002000    ;";
  EXPECT_EQ(violations(out_of_step, {}), 1u);
  std::vector<std::string> empty = lines;
  empty[5] = "";
  EXPECT_EQ(violations(empty, {}), 1u);  // the radio answered channel 05
  empty[5] = lines[5];
  empty[7] = "";
  EXPECT_EQ(violations(empty, {}), 0u);  // no answer to channel 07 ever came
  std::vector<std::string> garbled = lines;
  garbled[9] = "garbage";
  EXPECT_EQ(violations(garbled, {}), 0u);  // channel 09's only answer came garbled
  garbled[9] = lines[12];
  EXPECT_EQ(violations(garbled, {}), 1u);  // but another channel's answer is out of step
  std::vector<std::string> short_file(lines.begin(), lines.end() - 1);
  EXPECT_EQ(violations(short_file, {}), 1u);
}

}  // namespace
}  // namespace tq27::simulation
