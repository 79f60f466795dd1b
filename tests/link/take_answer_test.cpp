// The take of an answer on real lines: a radio that answers late, a USB adapter that passes
// the answer on in pieces, stray bytes, two answers at once, a radio that is off. Times are
// since the command was sent; a memory query's pause (80 counts) ends at 100 ms.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "console/failure.h"
#include "support/case_names.h"
#include "support/fake_serial_port.h"
#include "link/radio_link.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::FakeClock;
using testing::FakeLine;

const std::string memory_answer = "MR0 050001425000020    ;";
const std::string status_answer = "IF00014250000     +052010 0502000    ;";

class TakeAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    link_.open("COM1:4800,n,8,2");
    sent_at_ = clock_.now;
  }
  // The pause of a memory query, then the take.
  RadioAnswer ask() {
    link_.send_line("MR0005;");
    link_.settle(80);
    return link_.take_answer();
  }
  milliseconds since_sent() const {
    return std::chrono::duration_cast<milliseconds>(clock_.now - sent_at_);
  }

  FakeClock clock_;
  std::shared_ptr<FakeLine> line_ = std::make_shared<FakeLine>();
  RadioLink link_{testing::fake_hooks(line_, clock_)};
  std::chrono::steady_clock::time_point sent_at_;
};

struct ArrivalCase {
  const char* name;
  std::vector<std::pair<milliseconds, std::string>> arrivals;
  std::string taken;
  milliseconds taken_at;  // when the take returned, since the command was sent
  friend void PrintTo(const ArrivalCase& c, std::ostream* out) { *out << c.name; }
};

class TakeAnswerPatterns : public TakeAnswer,
                           public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(TakeAnswerPatterns, TakesTheWholeAnswerAndNoMore) {
  const ArrivalCase& c = GetParam();
  line_->arrivals = c.arrivals;
  EXPECT_EQ(ask(), c.taken);
  EXPECT_EQ(since_sent(), c.taken_at);
}

const std::string cut_head = memory_answer.substr(0, 9);
const std::string cut_tail = memory_answer.substr(9);

INSTANTIATE_TEST_SUITE_P(
    Line, TakeAnswerPatterns,
    ::testing::Values(
        // A prompt radio: whole by the end of the pause, taken at once, as ever.
        ArrivalCase{"Whole", {{78ms, memory_answer}}, memory_answer, 100ms},
        // Cut at the pause: the rest is waited for, up to its ";".
        ArrivalCase{"CutAtThePause", {{90ms, cut_head}, {120ms, cut_tail}}, memory_answer, 120ms},
        // Nothing by the pause, then late: waited for.
        ArrivalCase{"NothingThenLate", {{250ms, memory_answer}}, memory_answer, 250ms},
        // A USB adapter's 16 ms timer: the answer in pieces with gaps.
        ArrivalCase{"AdapterPieces",
                    {{116ms, memory_answer.substr(0, 7)},
                     {132ms, memory_answer.substr(7, 7)},
                     {148ms, memory_answer.substr(14, 7)},
                     {164ms, memory_answer.substr(21)}},
                    memory_answer,
                    164ms},
        // Bytes that never end with ";": returned once the line has been quiet for 30 ms.
        ArrivalCase{"StrayBytes", {{50ms, "x"}}, "x", 130ms},
        ArrivalCase{"CutForGood", {{90ms, cut_head}}, cut_head, 130ms},
        // Two answers: the first whole, the second begun; both, whole, as one text.
        ArrivalCase{"TwoAnswers",
                    {{60ms, "FA00014250000;IF0001"}, {115ms, status_answer.substr(6)}},
                    "FA00014250000;" + status_answer,
                    115ms},
        // Later than the take waits for: nothing now; the line is drained before a re-ask.
        ArrivalCase{"TooLate", {{450ms, memory_answer}}, "", 400ms}),
    tq27::testing::CaseName());

TEST_F(TakeAnswer, AStreamThatNeverEndsIsCutAfterTheLongestAnswersTime) {
  for (int t = 100; t < 2000; t += 5) line_->arrivals.push_back({milliseconds(t), "#"});
  const RadioAnswer answer = ask();
  EXPECT_FALSE(answer.empty());
  EXPECT_LE(since_sent(), 100ms + answer_limit + 1ms);
}

TEST_F(TakeAnswer, ARadioThatIsOffCostsLittleOnceItIsKnownSilent) {
  EXPECT_EQ(ask(), "");
  EXPECT_FALSE(link_.radio_silent());
  EXPECT_EQ(since_sent(), 100ms + late_start_wait);
  EXPECT_EQ(ask(), "");
  EXPECT_TRUE(link_.radio_silent());
  // From now on each take waits only briefly beyond its pause.
  const auto before = clock_.now;
  EXPECT_EQ(ask(), "");
  EXPECT_EQ(std::chrono::duration_cast<milliseconds>(clock_.now - before), 100ms + silent_start_wait);
  // Anything heard makes the radio count as there again.
  line_->arrivals = {{since_sent() + 10ms, memory_answer}};
  EXPECT_EQ(ask(), memory_answer);
  EXPECT_FALSE(link_.radio_silent());
}

TEST_F(TakeAnswer, DrainingDropsALateAnswerSoTheNextTakeIsClean) {
  line_->arrivals = {{420ms, memory_answer}, {440ms, "x;"}};
  EXPECT_EQ(ask(), "");
  link_.drain_line();
  // Quiet for 30 ms after the last byte came.
  EXPECT_EQ(since_sent(), 470ms);
  line_->arrivals = {{since_sent() + 90ms, memory_answer}};
  EXPECT_EQ(ask(), memory_answer);
}

TEST_F(TakeAnswer, MoreThanTheBufferHoldsAsOneAnswerIsAnOverflow) {
  line_->arrivals = {{90ms, std::string(300, '#')}, {110ms, std::string(300, '#')}};
  try {
    ask();
    FAIL() << "no overflow reported";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::communication_buffer_overflow);
  }
}

TEST_F(TakeAnswer, AHungUpLineWhileWaitingIsDeviceIoError) {
  line_->fail_everything.reset();
  link_.send_line("MR0005;");
  link_.settle(80);
  line_->fail_everything = PortError::Kind::io;
  try {
    link_.take_answer();
    FAIL() << "no fault reported";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::device_io_error);
  }
}

}  // namespace
}  // namespace tq27
