// The answers a shared line is still owed: which late answers pay which debts, when a debt
// lapses, and when a late answer may stand in for the same question asked again.

#include "link/owed_answers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_names.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using Clock = OwedAnswers::Clock;

const Clock::time_point start{};
const std::string status_14250 = "IF00014250000     +000000 0012000    ;";
const std::string vfo_a = "FA00014250000;";
const std::string channel_05 = "MR0 050001425000020    ;";
const std::string channel_04 = "MR0 040000703000030    ;";

struct PayCase {
  const char* name;
  std::vector<std::string> owed;  // questions given up on, 100 ms apart from the start
  std::string taken;              // what came, 1 s after the start
  std::string left;
  int paid;
  bool still_owed;
  friend void PrintTo(const PayCase& c, std::ostream* out) { *out << c.name; }
};

class OwedAnswersPay : public ::testing::TestWithParam<PayCase> {};

TEST_P(OwedAnswersPay, PaysTheDebtsTheLateAnswersSettle) {
  const PayCase& c = GetParam();
  OwedAnswers owed;
  Clock::time_point at = start;
  for (const std::string& command : c.owed) {
    owed.asked(command, at);
    owed.sent(command);
    owed.owe_last();
    at += 100ms;
  }
  const OwedAnswers::Paid paid = owed.pay_from(c.taken, start + 1s);
  EXPECT_EQ(paid.left, c.left);
  EXPECT_EQ(paid.answers, c.paid);
  EXPECT_EQ(owed.any(start + 1s), c.still_owed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwedAnswersPay,
    ::testing::Values(
        // The late answer pays its debt; the command's own after it is left.
        PayCase{"LateThenOwn", {"IF;"}, status_14250 + status_14250, status_14250, 1, false},
        PayCase{"NothingOwed", {}, status_14250, status_14250, 0, false},
        // The radio answers in order: an answer to a later question means the earlier was lost.
        PayCase{"LaterQuestionsAnswerEndsTheEarlierDebt", {"IF;", "FA;"}, vfo_a, "", 1, false},
        PayCase{"EarlierQuestionsAnswerLeavesTheLater", {"IF;", "FA;"}, status_14250, "", 1, true},
        // Another channel's answer pays nothing for this one.
        PayCase{"AnotherChannel", {"MR0005;"}, channel_04, channel_04, 0, true},
        PayCase{"ItsChannel", {"MR0005;"}, channel_05, "", 1, false},
        // Garbage and the radio's "?;" settle nothing; a cut answer is left as it came.
        PayCase{"Garbage", {"IF;"}, "#F0001;?;", "#F0001;?;", 0, true},
        PayCase{"CutLateAnswer", {"IF;"}, status_14250.substr(0, 9), status_14250.substr(0, 9), 0,
                true}),
    testing::CaseName());

TEST(OwedAnswers, ADebtLapsesOnceTheLatestRadioWouldHaveAnswered) {
  OwedAnswers owed;
  owed.asked("IF;", start);
  owed.owe_last();
  EXPECT_TRUE(owed.any(start + 3000ms));
  // An answer after the life is no longer known for a late one: a lost answer costs no more.
  EXPECT_EQ(owed.pay_from(status_14250, start + 3001ms).answers, 0);
  EXPECT_FALSE(owed.any(start + 3001ms));
}

struct StandInCase {
  const char* name;
  std::string question;
  std::vector<std::string> sent_between;  // lines out after the question was first asked
  std::string answer;
  bool stands_in;
  friend void PrintTo(const StandInCase& c, std::ostream* out) { *out << c.name; }
};

class OwedAnswersStandIn : public ::testing::TestWithParam<StandInCase> {};

// The question is asked, given up on, asked again; its late answer comes then.
TEST_P(OwedAnswersStandIn, ALateAnswerStandsInOnlyWhileNothingMayHaveChangedIt) {
  const StandInCase& c = GetParam();
  OwedAnswers owed;
  owed.asked(c.question, start);
  owed.sent(c.question);
  for (const std::string& line : c.sent_between) owed.sent(line);
  owed.owe_last();
  owed.asked(c.question, start + 500ms);
  owed.sent(c.question);
  EXPECT_EQ(owed.owes_keepable(c.question, start + 600ms), c.stands_in);
  EXPECT_EQ(owed.pay_from(c.answer, start + 600ms).answers, 1);
  const std::optional<std::string> late = owed.take_late_answer(c.question, start + 600ms);
  EXPECT_EQ(late, c.stands_in ? std::optional<std::string>(c.answer) : std::nullopt);
  // Taken once.
  EXPECT_FALSE(owed.take_late_answer(c.question, start + 600ms).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwedAnswersStandIn,
    ::testing::Values(StandInCase{"SameQuestionNothingBetween", "IF;", {}, status_14250, true},
                      // A set after the question: the late answer tells of the radio before it.
                      StandInCase{"SetBetween", "IF;", {"FA00007074000;"}, status_14250, false},
                      StandInCase{"ReceiveBetween", "IF;", {"RX;"}, status_14250, false},
                      // Sets change no memory channel; writing channels does.
                      StandInCase{"ChannelWithASetBetween", "MR0005;", {"FA00007074000;", "RX;"},
                                  channel_05, true},
                      StandInCase{"ChannelWithAWriteBetween",
                                  "MR0005;",
                                  {"MW0 050001425000020    ;"},
                                  channel_05,
                                  false}),
    testing::CaseName());

TEST(OwedAnswers, ASetAfterTheLateAnswerCameLetsItGo) {
  OwedAnswers owed;
  owed.asked("IF;", start);
  owed.owe_last();
  EXPECT_EQ(owed.pay_from(status_14250, start + 700ms).answers, 1);
  owed.sent("FA00007074000;");
  EXPECT_FALSE(owed.take_late_answer("IF;", start + 800ms).has_value());
}

}  // namespace
}  // namespace tq27
