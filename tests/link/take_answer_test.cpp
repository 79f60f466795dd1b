// The timing of an answer on real lines: a radio that answers late, a USB adapter that passes
// the answer on in pieces, stray bytes, two answers at once, a radio that is off. The timing
// runs on a receive buffer of scripted arrivals in fake time; times are since the command's
// pause ended, and an arrival at or before 0 is waiting when the take begins.

#include "link/answer_timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "link/line_sharing.h"
#include "support/case_names.h"
#include "link/radio_link.h"
#include "support/fake_serial_port.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Arrivals = std::vector<std::pair<milliseconds, std::string>>;

const std::string memory_answer = "MR0 050001425000020    ;";
const std::string status_answer = if_answer(rit_on_channel_05);

// The receive buffer: each arrival joins it when the fake clock reaches its time.
class ScriptedBuffer : public ReceiveBuffer {
 public:
  explicit ScriptedBuffer(const std::chrono::microseconds& now) : now_(now) {}
  Arrivals arrivals;  // in time order

  bool bytes_waiting() override {
    arrive_due();
    return !waiting_.empty();
  }
  void take_onto(RadioAnswer& answer) override {
    arrive_due();
    answer += std::exchange(waiting_, {});
  }

 private:
  void arrive_due() {
    while (!arrivals.empty() && arrivals.front().first <= now_) {
      waiting_ += arrivals.front().second;
      arrivals.erase(arrivals.begin());
    }
  }
  const std::chrono::microseconds& now_;
  std::string waiting_;
};

class TakeAnswer : public ::testing::Test {
 protected:
  milliseconds since_pause() const { return std::chrono::duration_cast<milliseconds>(now_); }
  // Arrivals at these times from now on.
  void arriving(Arrivals from_now) {
    for (auto& [at, bytes] : from_now) buffer_.arrivals.emplace_back(since_pause() + at, bytes);
  }
  // A question the radio leaves unanswered: the take finds nothing, the asker gives up.
  void unanswered_question() {
    EXPECT_EQ(timing_.take_answer(buffer_), "");
    timing_.note_unanswered();
  }
  // How long `action` took on the fake clock.
  template <typename Action>
  milliseconds time_of(Action action) {
    const auto before = since_pause();
    action();
    return since_pause() - before;
  }

  std::chrono::microseconds now_{0};
  int pauses_ = 0;  // before_pause: the screen catches up before the take waits on
  LinkClock clock_{[this] { return std::chrono::steady_clock::time_point(now_); },
                   [this](std::chrono::microseconds length) { now_ += length; },
                   [this] { ++pauses_; }};
  AnswerTiming timing_{clock_};
  ScriptedBuffer buffer_{now_};
};

struct ArrivalCase {
  const char* name;
  Arrivals arrivals;
  std::string taken;
  milliseconds taken_at;  // when the take returned
  friend void PrintTo(const ArrivalCase& c, std::ostream* out) { *out << c.name; }
};

class TakeAnswerPatterns : public TakeAnswer, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(TakeAnswerPatterns, TakesTheWholeAnswerAndNoMore) {
  const ArrivalCase& c = GetParam();
  buffer_.arrivals = c.arrivals;
  EXPECT_EQ(timing_.take_answer(buffer_), c.taken);
  EXPECT_EQ(since_pause(), c.taken_at);
  // The screen catches up once before any wait, and not at all for an answer taken at once.
  EXPECT_EQ(pauses_, c.taken_at == 0ms && !c.taken.empty() && c.taken.back() == ';' ? 0 : 1);
}

const std::string cut_head = memory_answer.substr(0, 9);
const std::string cut_tail = memory_answer.substr(9);

// A radio 150 ms late behind a USB adapter with a 16 ms latency timer: the query's 8 bytes
// take 18 ms, so the answer begins 68 ms after the pause ended, and the adapter passes on
// what it holds every 16 ms.
Arrivals late_behind_adapter(const std::string& answer) {
  Arrivals pieces;
  for (std::size_t at = 0; at < answer.size(); at += 7) {
    pieces.emplace_back(milliseconds(84 + 16 * static_cast<int>(at / 7)), answer.substr(at, 7));
  }
  return pieces;
}

INSTANTIATE_TEST_SUITE_P(
    Line, TakeAnswerPatterns,
    ::testing::Values(
        // A prompt radio: whole by the end of the pause, taken at once, as ever.
        ArrivalCase{"Whole", {{-22ms, memory_answer}}, memory_answer, 0ms},
        // Cut at the pause: the rest is waited for, up to its ";".
        ArrivalCase{"CutAtThePause", {{-10ms, cut_head}, {20ms, cut_tail}}, memory_answer, 20ms},
        // A gap longer than the quiet gap ends the answer: the rest is the next take's.
        ArrivalCase{"RestAfterTheQuietGap", {{-10ms, cut_head}, {45ms, cut_tail}}, cut_head, 30ms},
        // Nothing by the pause, then late: waited for.
        ArrivalCase{"NothingThenLate", {{150ms, memory_answer}}, memory_answer, 150ms},
        // A USB adapter's 16 ms timer: the answer in pieces with gaps.
        ArrivalCase{"AdapterPieces",
                    {{16ms, memory_answer.substr(0, 7)},
                     {32ms, memory_answer.substr(7, 7)},
                     {48ms, memory_answer.substr(14, 7)},
                     {64ms, memory_answer.substr(21)}},
                    memory_answer,
                    64ms},
        ArrivalCase{"LateBehindAnAdapter", late_behind_adapter(memory_answer), memory_answer,
                    132ms},
        // Bytes that never end with ";": returned once the line has been quiet for 30 ms.
        ArrivalCase{"StrayBytes", {{-50ms, "x"}}, "x", 30ms},
        ArrivalCase{"CutForGood", {{-10ms, cut_head}}, cut_head, 30ms},
        // Two answers: the first whole, the second begun; both, whole, as one text.
        ArrivalCase{"TwoAnswers",
                    {{-40ms, "FA00014250000;IF0001"}, {15ms, status_answer.substr(6)}},
                    "FA00014250000;" + status_answer,
                    15ms},
        // The last moment the start of an answer is waited for, and just after it.
        ArrivalCase{"BeginsAsTheWaitEnds", {{300ms, memory_answer}}, memory_answer, 300ms},
        ArrivalCase{"TooLate", {{301ms, memory_answer}}, "", 300ms}),
    tq27::testing::CaseName());

TEST_F(TakeAnswer, AStreamThatNeverEndsIsCutAfterTheLongestAnswersTime) {
  for (int t = 0; t < 2000; t += 5) buffer_.arrivals.emplace_back(milliseconds(t), "#");
  const RadioAnswer answer = timing_.take_answer(buffer_);
  EXPECT_EQ(answer, std::string(answer.size(), '#'));
  EXPECT_GE(answer.size(), 50u);
  EXPECT_LE(since_pause(), 251ms);
}

TEST_F(TakeAnswer, EmptyTakesAloneNeverCountTheRadioAsOff) {
  // A question asked again is still one question: its takes wait the full time, every one.
  for (int take = 0; take < 6; ++take) {
    EXPECT_EQ(time_of([&] { EXPECT_EQ(timing_.take_answer(buffer_), ""); }), 300ms);
  }
  EXPECT_FALSE(timing_.radio_silent());
}

TEST_F(TakeAnswer, ARunOfUnansweredQuestionsCountsTheRadioAsOffUntilAByteIsHeard) {
  for (int question = 1; question < 3; ++question) unanswered_question();
  EXPECT_FALSE(timing_.radio_silent());
  unanswered_question();
  EXPECT_TRUE(timing_.radio_silent());
  // From now on each take waits only briefly for an answer to begin.
  EXPECT_EQ(time_of([&] { EXPECT_EQ(timing_.take_answer(buffer_), ""); }), 20ms);
  // A prompt answer is still taken whole, and anything heard counts the radio as there.
  arriving({{10ms, memory_answer}});
  EXPECT_EQ(timing_.take_answer(buffer_), memory_answer);
  EXPECT_FALSE(timing_.radio_silent());
  EXPECT_EQ(time_of([&] { timing_.take_answer(buffer_); }), 300ms);
}

TEST_F(TakeAnswer, AByteHeardWhileDrainingCountsTheRadioAsThere) {
  for (int question = 0; question < 3; ++question) unanswered_question();
  ASSERT_TRUE(timing_.radio_silent());
  arriving({{10ms, "M"}});
  timing_.drain_line(buffer_);
  EXPECT_FALSE(timing_.radio_silent());
}

TEST_F(TakeAnswer, AnsweredQuestionsBreakTheRun) {
  for (int round = 0; round < 3; ++round) {
    for (int question = 1; question < 3; ++question) unanswered_question();
    arriving({{0ms, memory_answer}});
    EXPECT_EQ(timing_.take_answer(buffer_), memory_answer);
  }
  EXPECT_FALSE(timing_.radio_silent());
}

TEST_F(TakeAnswer, ForgettingTheRadioCountsItAsThere) {
  for (int question = 0; question < 3; ++question) unanswered_question();
  timing_.forget_radio();
  EXPECT_FALSE(timing_.radio_silent());
}

TEST_F(TakeAnswer, DrainingDropsALateAnswerSoTheNextTakeIsClean) {
  buffer_.arrivals = {{320ms, memory_answer}, {340ms, "x;"}};
  EXPECT_EQ(timing_.take_answer(buffer_), "");
  timing_.drain_line(buffer_);
  // Quiet for 30 ms after the last byte came.
  EXPECT_EQ(since_pause(), 370ms);
  arriving({{-10ms, memory_answer}});
  EXPECT_EQ(timing_.take_answer(buffer_), memory_answer);
}

TEST_F(TakeAnswer, DrainingAQuietLineCostsTheQuietGap) {
  EXPECT_EQ(time_of([&] { timing_.drain_line(buffer_); }), 30ms);
  EXPECT_EQ(pauses_, 1);
}

TEST_F(TakeAnswer, DrainingALineThatNeverGoesQuietEnds) {
  for (int t = 0; t < 5000; t += 10) buffer_.arrivals.emplace_back(milliseconds(t), "#");
  const milliseconds took = time_of([&] { timing_.drain_line(buffer_); });
  EXPECT_GE(took, 500ms);
  EXPECT_LE(took, 530ms);
}

// --- Taken as soon as it is whole: a client's own exchange -------------------------------
// Times are since the command went out; the pause is the status poll's 150 counts.

constexpr std::chrono::microseconds poll_pause{187500};
const std::string frequency_answer = "FA00014250000;";

struct WholeCase {
  const char* name;
  Arrivals arrivals;  // since the command went out
  std::string taken;
  std::chrono::microseconds taken_at;
  friend void PrintTo(const WholeCase& c, std::ostream* out) { *out << c.name; }
};

class TakeAnswerWhenWhole : public TakeAnswer, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(TakeAnswerWhenWhole, TakesWhatTheWholePauseWouldTakeAndNoLater) {
  const WholeCase& c = GetParam();
  buffer_.arrivals = c.arrivals;
  EXPECT_EQ(timing_.take_answer_when_whole(buffer_, poll_pause), c.taken);
  EXPECT_EQ(now_, c.taken_at);
  EXPECT_GE(pauses_, 1);  // the screen catches up before the wait, as settle lets it

  // The screens' exchange on the same arrivals: the whole pause, then take_answer. Both take
  // the same bytes; the early take never ends later. (After the pause the waits look every
  // millisecond from its odd half, hence the .5 ms.)
  std::chrono::microseconds open_loop_now{0};
  LinkClock open_loop_clock{
      [&] { return std::chrono::steady_clock::time_point(open_loop_now); },
      [&](std::chrono::microseconds length) { open_loop_now += length; }, [] {}};
  AnswerTiming open_loop(open_loop_clock);
  ScriptedBuffer open_loop_buffer(open_loop_now);
  open_loop_buffer.arrivals = c.arrivals;
  open_loop_now += poll_pause;
  const RadioAnswer open_loop_taken = open_loop.take_answer(open_loop_buffer);
  EXPECT_EQ(open_loop_taken, c.taken);
  EXPECT_LE(now_, open_loop_now);
}

INSTANTIATE_TEST_SUITE_P(
    Line, TakeAnswerWhenWhole,
    ::testing::Values(
        // Already waiting when the take begins: no wait at all.
        WholeCase{"AlreadyWaiting", {{0ms, frequency_answer}}, frequency_answer, 0ms},
        // FA at 4800 baud: 4 characters out, 14 back, whole after about 40 ms.
        WholeCase{"FrequencyAt4800", {{40ms, frequency_answer}}, frequency_answer, 40ms},
        // A USB adapter's pieces: taken at the piece that ends with ";".
        WholeCase{"StatusInAdapterPieces",
                  {{30ms, status_answer.substr(0, 13)},
                   {46ms, status_answer.substr(13, 13)},
                   {94ms, status_answer.substr(26)}},
                  status_answer,
                  94ms},
        // Whole at the last moment of the pause.
        WholeCase{"WholeAsThePauseEnds", {{187ms, frequency_answer}}, frequency_answer, 187ms},
        // Cut at the end of the pause: the rest is waited for as take_answer waits.
        WholeCase{"CutAtThePause",
                  {{180ms, cut_head}, {200ms, cut_tail}},
                  memory_answer,
                  200500us},
        // A late radio: nothing by the end of the pause, then the answer, waited for.
        WholeCase{"Late", {{400ms, memory_answer}}, memory_answer, 400500us},
        // A radio that does not answer costs the pause and the late start's wait, as now.
        WholeCase{"NoAnswer", {}, "", poll_pause + 300ms},
        // Bytes never ending with ";" are what came, once the pause and a quiet gap are over.
        WholeCase{"StrayBytes", {{10ms, "x"}}, "x", poll_pause + 30ms}),
    tq27::testing::CaseName());

TEST_F(TakeAnswer, AWholeAnswerIsLookedForInShortSleepsNeverBySpinning) {
  std::vector<std::chrono::microseconds> sleeps;
  LinkClock clock{[this] { return std::chrono::steady_clock::time_point(now_); },
                  [&](std::chrono::microseconds length) {
                    sleeps.push_back(length);
                    now_ += length;
                  },
                  [] {}};
  AnswerTiming timing(clock);
  buffer_.arrivals = {{40ms, frequency_answer}};
  EXPECT_EQ(timing.take_answer_when_whole(buffer_, poll_pause), frequency_answer);
  EXPECT_EQ(sleeps, std::vector<std::chrono::microseconds>(40, 1ms));
}

TEST_F(TakeAnswer, ASilentRadioCostsThePauseAndTheBriefWaitWhenTakenWhenWhole) {
  for (int question = 0; question < 3; ++question) unanswered_question();
  ASSERT_TRUE(timing_.radio_silent());
  EXPECT_EQ(time_of([&] { EXPECT_EQ(timing_.take_answer_when_whole(buffer_, poll_pause), ""); }),
            std::chrono::duration_cast<milliseconds>(poll_pause + 20ms));
  // A prompt answer counts it as there again.
  arriving({{20ms, frequency_answer}});
  EXPECT_EQ(timing_.take_answer_when_whole(buffer_, poll_pause), frequency_answer);
  EXPECT_FALSE(timing_.radio_silent());
}

// The same timing on the link's own receive buffer: its faults are the link's.
class TakeAnswerOnTheLink : public ::testing::Test {
 protected:
  void SetUp() override {
    link_.open({"COM1", 2});
    link_.send_line("MR0005;");
    link_.settle(80);
  }
  template <typename Action>
  ErrorCode fault_of(Action action) {
    try {
      action();
    } catch (const Failure& failure) {
      return failure.code();
    }
    ADD_FAILURE() << "no fault reported";
    return ErrorCode::illegal_function_call;
  }

  testing::FakeSerial serial_;
  RadioLink link_{serial_.hooks()};
};

TEST_F(TakeAnswerOnTheLink, ALateAnswerIsWaitedFor) {
  serial_.line->arrivals = {{250ms, memory_answer}};
  EXPECT_EQ(link_.take_answer(), memory_answer);
  EXPECT_EQ(serial_.clock.elapsed(), 250ms);
}

TEST_F(TakeAnswerOnTheLink, MoreThanTheBufferHoldsAsOneAnswerIsAnOverflow) {
  serial_.line->arrivals = {{90ms, std::string(300, '#')}, {110ms, std::string(300, '#')}};
  EXPECT_EQ(fault_of([&] { link_.take_answer(); }), ErrorCode::communication_buffer_overflow);
}

TEST_F(TakeAnswerOnTheLink, MoreThanTheBufferHoldsIsAnOverflowWhenTakenWhenWhole) {
  // The pieces come during the pause, with no ";" to end them.
  serial_.line->arrivals = {{110ms, std::string(300, '#')}, {130ms, std::string(300, '#')}};
  EXPECT_EQ(fault_of([&] { link_.take_answer_when_whole(150); }),
            ErrorCode::communication_buffer_overflow);
}

// A client's exchange at 4800 baud: the query's 4 bytes go out, the radio answers at once.
TEST(TakeAnswerWhenWholeOnTheLink, TheAnswerIsTakenAsSoonAsItIsWholeAndReportedAsAnAnswer) {
  testing::FakeSerial serial;
  serial.line->byte_time = std::chrono::microseconds(2290);
  serial.line->respond = [](const std::string& line) {
    return line == "FA;" ? std::string("FA00014250000;") : std::string();
  };
  // Records what the link reports as answered.
  struct AnswersHeard : LineSharing {
    std::vector<std::pair<std::string, std::string>> answered;
    void before_line(std::string_view) override {}
    bool pause(std::chrono::microseconds, const std::function<void()>&) override { return false; }
    void after_answer(std::string_view line, const RadioAnswer& answer) override {
      answered.emplace_back(line, answer);
    }
  } heard;
  auto& answered = heard.answered;
  RadioLink link(serial.hooks(), &heard);
  link.open({"COM1", 2});
  const auto sent_at = serial.clock.slept;
  link.send_line("FA;");
  EXPECT_EQ(link.take_answer_when_whole(150), "FA00014250000;");
  // 4 byte times, looked at every millisecond: 10 ms rather than the pause's 187.5.
  EXPECT_EQ(serial.clock.slept - sent_at, 10ms);
  EXPECT_EQ(answered, (std::vector<std::pair<std::string, std::string>>{
                          {"FA;", "FA00014250000;"}}));
  // The screens' exchange on the same line keeps its whole pause.
  link.send_line("FA;");
  link.settle(150);
  EXPECT_EQ(link.take_answer(), "FA00014250000;");
  EXPECT_EQ(serial.clock.slept - sent_at, 10ms + 187500us);
}

TEST_F(TakeAnswerOnTheLink, AHungUpLineWhileWaitingIsDeviceIoError) {
  serial_.line->fail_everything = PortError::Kind::io;
  EXPECT_EQ(fault_of([&] { link_.take_answer(); }), ErrorCode::device_io_error);
  EXPECT_EQ(fault_of([&] { link_.take_answer_when_whole(150); }), ErrorCode::device_io_error);
  EXPECT_EQ(fault_of([&] { link_.drain_line(); }), ErrorCode::device_io_error);
}

TEST_F(TakeAnswerOnTheLink, EveryOpeningCountsTheRadioAsThere) {
  for (int question = 0; question < 3; ++question) {
    link_.take_answer();
    link_.note_unanswered();
  }
  ASSERT_TRUE(link_.radio_silent());
  link_.open({"COM1", 2});
  EXPECT_FALSE(link_.radio_silent());
}

}  // namespace
}  // namespace tq27
