// What the radio told lately: a screen's whole poll answers, kept until they are old or a set
// goes out; the clients' answers only for the rest of their boundary.

#include "link/recent_answers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "support/case_names.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using Clock = RecentAnswers::Clock;

const Clock::time_point polled_at{10s};

struct TakenCase {
  const char* name;
  const char* query;
  const char* answer;
  bool kept;
};

class AnswerTaken : public ::testing::TestWithParam<TakenCase> {};

TEST_P(AnswerTaken, KeepsOnlyAWholePollAnswer) {
  RecentAnswers answers;
  answers.answer_taken(GetParam().query, GetParam().answer, polled_at, false);
  const auto known = answers.screens_answer(GetParam().query, 1s, polled_at);
  EXPECT_EQ(known.has_value(), GetParam().kept);
  if (known) {
    EXPECT_EQ(*known, GetParam().answer);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnswerTaken,
    ::testing::Values(
        TakenCase{"WholeStatus", "IF;", "IF00014250000     +052010 0502000    ;", true},
        TakenCase{"WholeVfoB", "FB;", "FB00007050000;", true},
        // Cut short (a late radio's first piece): it may end anywhere, so it is never kept.
        TakenCase{"StatusWithoutItsSemicolon", "IF;", "IF00014250000     +052010 0502000    ",
                  false},
        TakenCase{"VfoWithoutItsSemicolon", "FA;", "FA00014250000", false},
        TakenCase{"AnotherCommandsAnswer", "FA;", "FB00007050000;", false},
        TakenCase{"Empty", "IF;", "", false},
        TakenCase{"NotAPollQuery", "MR0005;", "MR0005000142500001;", false}),
    tq27::testing::CaseName());

TEST(RecentAnswers, AnAnswerThatFailsItsCheckForgetsTheOneBefore) {
  RecentAnswers answers;
  answers.answer_taken("FA;", "FA00014250000;", polled_at, false);
  answers.answer_taken("FA;", "FA0001425", polled_at + 100ms, false);
  EXPECT_EQ(answers.screens_answer("FA;", 1s, polled_at + 100ms), std::nullopt);
}

TEST(RecentAnswers, AnAnswerIsKeptForItsAgeOnly) {
  RecentAnswers answers;
  answers.answer_taken("IF;", "IF00014250000     +052010 0502000    ;", polled_at, false);
  EXPECT_TRUE(answers.screens_answer("IF;", 1s, polled_at + 1s).has_value());
  EXPECT_FALSE(answers.screens_answer("IF;", 1s, polled_at + 1001ms).has_value());
}

TEST(RecentAnswers, QueriesKeepWhatWasHeardAndASetForgetsEverything) {
  RecentAnswers answers;
  answers.answer_taken("FA;", "FA00014250000;", polled_at, false);
  answers.answer_taken("FB;", "FB00007050000;", polled_at, true);
  for (const char* query : {"IF;", "FA;", "FB;", "ID;", "MR0005;", "MR1099;"}) {
    answers.line_sent(query);
  }
  EXPECT_TRUE(answers.screens_answer("FA;", 1s, polled_at).has_value());
  EXPECT_TRUE(answers.boundarys_answer("FB;").has_value());
  answers.line_sent("SP1;");
  EXPECT_FALSE(answers.screens_answer("FA;", 1s, polled_at).has_value());
  EXPECT_FALSE(answers.boundarys_answer("FB;").has_value());
}

TEST(RecentAnswers, QueuedWorksAnswersLastOnlyForItsBoundary) {
  RecentAnswers answers;
  answers.boundary_begins();
  answers.answer_taken("IF;", "IF00014250000     +052010 0502000    ;", polled_at, true);
  // A client's read is not the screen's poll.
  EXPECT_FALSE(answers.screens_answer("IF;", 1s, polled_at).has_value());
  EXPECT_TRUE(answers.boundarys_answer("IF;").has_value());
  answers.boundary_begins();
  EXPECT_FALSE(answers.boundarys_answer("IF;").has_value());
}

// Until when latest_answer gives what it gives now: a plan kept on it holds no longer, and the
// answer stands to that very time.
struct UntilCase {
  const char* name;
  bool by_queued_work;
  Clock::duration max_age;
  Clock::duration asked_after;
  std::optional<Clock::time_point> until;
};

class LatestAnswerUntil : public ::testing::TestWithParam<UntilCase> {};

TEST_P(LatestAnswerUntil, IsTheEndOfTheAnswersAge) {
  const UntilCase& c = GetParam();
  RecentAnswers answers;
  answers.answer_taken("IF;", "IF00014250000     +052010 0502000    ;", polled_at,
                       c.by_queued_work);
  const Clock::time_point now = polled_at + c.asked_after;
  EXPECT_EQ(answers.latest_answer_until("IF;", c.max_age, now), c.until);
  EXPECT_EQ(answers.latest_answer("IF;", c.max_age, now).has_value(), c.until.has_value());
  if (!c.until) return;
  EXPECT_TRUE(answers.latest_answer("IF;", c.max_age, *c.until).has_value());
  EXPECT_FALSE(answers.latest_answer("IF;", c.max_age, *c.until + 1ns).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LatestAnswerUntil,
    ::testing::Values(UntilCase{"ScreensForTheAgeAsked", false, 1s, 300ms, polled_at + 1s},
                      UntilCase{"ScreensPastIt", false, 1s, 1001ms, std::nullopt},
                      // A client's own answer stands for half a second however old it may be.
                      UntilCase{"QueuedWorksForHalfASecond", true, 1s, 300ms, polled_at + 500ms},
                      UntilCase{"QueuedWorksForAShorterAgeAsked", true, 200ms, 100ms,
                                polled_at + 200ms},
                      UntilCase{"QueuedWorksPastIt", true, 1s, 501ms, std::nullopt}),
    testing::CaseName());

TEST(RecentAnswers, NothingKeptHasNoEnd) {
  RecentAnswers answers;
  EXPECT_EQ(answers.latest_answer_until("IF;", 1s, polled_at), std::nullopt);
  answers.answer_taken("IF;", "IF00014250000     +052010 0502000    ;", polled_at, false);
  answers.line_sent("SP1;");
  EXPECT_EQ(answers.latest_answer_until("IF;", 1s, polled_at), std::nullopt);
}

}  // namespace
}  // namespace tq27
