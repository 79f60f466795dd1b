#include "answer_delay.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace tq27sim {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

std::vector<Duration> delays(AnswerDelay delay, int count) {
  std::vector<Duration> out;
  for (int i = 0; i < count; ++i) out.push_back(delay.next());
  return out;
}

TEST(AnswerDelay, WithoutJitterIsTheLatencyEveryTime) {
  for (const Duration d : delays(AnswerDelay(microseconds(5000), Duration::zero(), 1), 50)) {
    EXPECT_EQ(d, milliseconds(5));
  }
}

TEST(AnswerDelay, JitterSpreadsOverItsWholeRangeAndNoFurther) {
  const auto got = delays(AnswerDelay(milliseconds(20), milliseconds(10), 4800), 2000);
  std::set<long> tenths;  // which tenth of the range each delay fell into
  for (const Duration d : got) {
    ASSERT_GE(d, milliseconds(20));
    ASSERT_LE(d, milliseconds(30));
    tenths.insert(std::min<long>(9, (d - milliseconds(20)) / microseconds(1000)));
  }
  EXPECT_EQ(tenths.size(), 10u);
}

TEST(AnswerDelay, ASeedRepeatsItsDelaysAndAnotherSeedDoesNot) {
  const auto once = delays(AnswerDelay(milliseconds(5), milliseconds(40), 7), 20);
  EXPECT_EQ(delays(AnswerDelay(milliseconds(5), milliseconds(40), 7), 20), once);
  EXPECT_NE(delays(AnswerDelay(milliseconds(5), milliseconds(40), 8), 20), once);
}

}  // namespace
}  // namespace tq27sim
