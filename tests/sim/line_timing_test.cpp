#include "line_timing.h"

#include <gtest/gtest.h>

namespace tq27sim {
namespace {

using std::chrono::milliseconds;

const TimePoint t0 = TimePoint{} + std::chrono::seconds(100);
// A character's time on the line: 11 bits at 4800 baud, as the simulator has it.
constexpr Duration character = std::chrono::microseconds(2290);

TEST(LineReceiver, BytesArriveOneCharacterTimeApart) {
  LineReceiver line;
  // Four bytes read at once still take four character times on the line.
  EXPECT_EQ(line.arrive(t0), t0 + character);
  EXPECT_EQ(line.arrive(t0), t0 + 2 * character);
  EXPECT_EQ(line.arrive(t0), t0 + 3 * character);
  // After a silence the line starts again from the moment of reading.
  const TimePoint later = t0 + milliseconds(500);
  EXPECT_EQ(line.arrive(later), later + character);
}

// The due time of each byte, by taking them one at a time.
std::vector<TimePoint> schedule(TransmitQueue& queue, std::string* bytes = nullptr) {
  std::vector<TimePoint> times;
  while (auto due = queue.next_due()) {
    const auto taken = queue.take_due(*due);
    for (std::size_t i = 0; i < taken.bytes.size(); ++i) times.push_back(*due);
    if (bytes) *bytes += taken.bytes;
  }
  return times;
}

TEST(TransmitQueue, PacesCharactersAfterTheReadyTime) {
  TransmitQueue queue;
  queue.send("ID004;", t0);
  std::string bytes;
  const auto times = schedule(queue, &bytes);
  ASSERT_EQ(times.size(), 6u);
  EXPECT_EQ(bytes, "ID004;");
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(times[i], t0 + character * static_cast<long>(i + 1)) << i;
  }
}

TEST(TransmitQueue, AnswersQueueBehindOneAnother) {
  TransmitQueue queue;
  queue.send("AB", t0);
  queue.send("CD", t0);  // ready at once, but the line is busy
  const auto times = schedule(queue);
  ASSERT_EQ(times.size(), 4u);
  EXPECT_EQ(times[2], t0 + 3 * character);
  EXPECT_EQ(times[3], t0 + 4 * character);
}

TEST(TransmitQueue, TakesNothingEarlyAndReportsEachAnswerOnce) {
  TransmitQueue queue;
  queue.send("IF;", t0);
  queue.send("FA;", t0 + milliseconds(100));
  EXPECT_TRUE(queue.take_due(t0).bytes.empty());

  auto due = queue.take_due(t0 + 2 * character);
  EXPECT_EQ(due.bytes, "IF");
  EXPECT_EQ(due.begun, std::vector<std::string>{"IF;"});
  due = queue.take_due(t0 + milliseconds(200));  // late: everything due comes together
  EXPECT_EQ(due.bytes, ";FA;");
  EXPECT_EQ(due.begun, std::vector<std::string>{"FA;"});
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(queue.next_due());
}

TEST(TransmitQueue, UnpacedBytesGoAtOnce) {
  TransmitQueue queue;
  queue.send(std::string(600, 'F'), t0, false);
  EXPECT_EQ(queue.take_due(t0).bytes.size(), 600u);
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace tq27sim
