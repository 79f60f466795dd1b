// A queued set inside the settle of the status poll's "IF;": it goes out once the answer is
// whole and while enough of the pause is left, the screen's take sees the bytes it would have
// seen without it, and the answer asked before the set is neither kept as a recent answer nor
// taken over what the set told. On a fake serial line at 4800 baud, with a pause server that
// spends the pause in fake time and lets a client's work arrive at a given moment of it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/radio_line.h"
#include "link/radio_commands.h"
#include "support/case_names.h"
#include "support/fake_serial_port.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::milliseconds;

const std::string status_answer = if_answer(rit_on_channel_05);
constexpr microseconds poll_pause{187500};

// Serves a pause in fake time, a millisecond at a time; the work scripted for a moment of the
// pause (counted from its start) is queued as that moment passes, as the server queues a
// client's request it read then.
class ScriptedPauses : public PauseServer {
 public:
  explicit ScriptedPauses(testing::FakeClock& clock) : clock_(clock) {}
  bool serve_pause(microseconds length, const std::function<void()>& on_interrupt) override {
    return serve_pause_until(length, on_interrupt, {});
  }
  bool serve_pause_until(microseconds length, const std::function<void()>&,
                         const std::function<bool()>& come_back) override {
    const auto end = clock_.now + length;
    while (clock_.now < end) {
      clock_.now += std::min<std::chrono::steady_clock::duration>(1ms, end - clock_.now);
      const auto since = clock_.now - started_at;
      while (!script.empty() && script.front().first <= since) {
        script.front().second();
        script.erase(script.begin());
      }
      if (come_back && come_back()) return true;
    }
    return true;
  }
  std::chrono::steady_clock::time_point started_at{};
  std::vector<std::pair<milliseconds, std::function<void()>>> script;

 private:
  testing::FakeClock& clock_;
};

// The line held open at 4800 baud to a radio that starts its status answer 5 ms after the
// query and sends a character every 2.29 ms, as the simulator does.
class SetInPollPause : public ::testing::Test {
 protected:
  SetInPollPause() : pauses(serial.clock), line(serial.hooks(), &pauses) {
    serial.line->byte_time = character_time;
    line.choose_port("COM1");
    line.hold();
  }

  // The status answer arrives as the radio sends it, `first_byte` after the poll's query is
  // out; `cut` leaves out its last characters (an answer that never ends).
  void radio_answers_after(milliseconds first_byte, std::size_t cut = 0) {
    const auto opened = serial.clock.now - serial.line->opened_at;
    const auto query_out = opened + 4 * character_time;
    const std::string sent = status_answer.substr(0, status_answer.size() - cut);
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const auto at = query_out + first_byte + static_cast<int>(i + 1) * character_time;
      serial.line->arrivals.emplace_back(
          std::chrono::ceil<milliseconds>(at), std::string(1, sent[i]));
    }
  }
  // A client's set, as the server queues one: `lines` inside a pause, the same at a boundary.
  void queue_set_at(milliseconds at, std::vector<std::string> lines) {
    pauses.script.emplace_back(at, [this, lines] {
      line.queue_set(
          [lines](RadioExchange& link) {
            for (const auto& text : lines) link.send_line(text);
          },
          [this, lines] {
            RadioLine::PlannedSets sets;
            sets.lines = lines;
            sets.sent = [this] { sent_at = serial.clock.now - pauses.started_at; };
            return std::optional(sets);
          });
    });
  }
  // The status display's poll: "IF;", its pause, its take.
  RadioAnswer poll(RadioExchange& link) {
    link.send_line("IF;");
    pauses.started_at = serial.clock.now;
    link.settle(150);
    took_at = serial.clock.now - pauses.started_at;
    return link.take_answer();
  }
  // The command lines the radio heard.
  std::vector<std::string> heard() const { return serial.line->heard; }

  testing::FakeSerial serial;
  ScriptedPauses pauses;
  RadioLine line;
  // When the set's client was told it is done.
  std::optional<std::chrono::steady_clock::duration> sent_at;
  std::chrono::steady_clock::duration took_at{};
};

struct PauseCase {
  const char* name;
  milliseconds first_byte;  // the answer's, after the query is out
  std::size_t cut;          // characters the answer lacks
  milliseconds set_queued;  // into the pause
  bool in_pause;            // the set goes out inside the pause
};

class SetInPollPauseCases : public SetInPollPause,
                            public ::testing::WithParamInterface<PauseCase> {};

TEST_P(SetInPollPauseCases, GoesOutOnlyOnceTheAnswerIsWholeAndLeavesTheTakeAsItWas) {
  const PauseCase& c = GetParam();
  RadioLine::Use use = line.open(2);
  radio_answers_after(c.first_byte, c.cut);
  queue_set_at(c.set_queued, {"FA00014074000;"});
  const RadioAnswer taken = poll(use.link());

  // The take sees exactly the answer the radio sent, after the pause of 187.5 ms as ever.
  EXPECT_EQ(taken, status_answer.substr(0, status_answer.size() - c.cut));
  EXPECT_EQ(took_at, poll_pause);
  if (c.in_pause) {
    ASSERT_TRUE(sent_at.has_value());
    // Its client hears once its 15 characters are off the line, which began after the answer
    // was whole (the query's 4 characters, the radio's delay, 38 characters)...
    EXPECT_GE(*sent_at, (4 + 38 + 15) * 2292us + c.first_byte);
    // ... with the margin to spare before the pause ends.
    EXPECT_LE(*sent_at + 20ms, poll_pause);
    EXPECT_EQ(heard(), (std::vector<std::string>{"IF;", "FA00014074000;"}));
  } else {
    EXPECT_FALSE(sent_at.has_value());
    EXPECT_EQ(heard(), std::vector<std::string>{"IF;"});
    EXPECT_TRUE(line.work_waiting());
    // It goes at the boundary, before the screen's next line.
    use.link().send_line("IF;");
    EXPECT_EQ(serial.line->written + serial.line->queued, "IF;\rFA00014074000;\rIF;\r");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetInPollPauseCases,
    ::testing::Values(
        // The simulator's radio: whole at about 101 ms, 86 ms left.
        PauseCase{"QueuedBeforeTheAnswerIsWhole", 5ms, 0, 20ms, true},
        PauseCase{"QueuedAfterTheAnswerIsWhole", 5ms, 0, 120ms, true},
        // 187.5 - 150 leaves 37.5 ms: 34 ms of characters and the margin do not fit.
        PauseCase{"QueuedTooLateInThePause", 5ms, 0, 150ms, false},
        // A late radio: whole at about 166 ms.
        PauseCase{"TheAnswerWholeTooLate", 70ms, 0, 20ms, false},
        // The answer never ends with ";": it is not known to be done.
        PauseCase{"TheAnswerNeverWhole", 5ms, 1, 20ms, false},
        // Nothing at all: a radio that is off.
        PauseCase{"NoAnswer", 5ms, 38, 20ms, false}),
    tq27::testing::CaseName());

// Sets queued together go out one after the other: each must be off the line, after those
// before it, with the margin to spare.
TEST_F(SetInPollPause, SetsQueuedTogetherGoOnlyWhileAllOfThemFit) {
  RadioLine::Use use = line.open(2);
  radio_answers_after(5ms);  // whole at about 102 ms: 85 ms left
  for (int i = 0; i < 7; ++i) queue_set_at(20ms, {"MD" + std::to_string(i % 6 + 1) + ";"});
  poll(use.link());
  // Five of 11.5 ms each fit before the margin; the others wait for the boundary.
  EXPECT_EQ(heard(), (std::vector<std::string>{"IF;", "MD1;", "MD2;", "MD3;", "MD4;", "MD5;"}));
  EXPECT_TRUE(serial.line->queued.empty());  // all of it off the line as the pause ends
  EXPECT_TRUE(line.work_waiting());
}

TEST_F(SetInPollPause, TheStatussMemoryQueryHasItsPauseSharedToo) {
  const std::string channel = "MR0 050001425000020    ;";
  serial.line->respond = [&](const std::string& text) {
    return text == "MR0005;" ? channel : std::string();
  };
  RadioLine::Use use = line.open(2);
  queue_set_at(20ms, {"MD1;"});
  use.link().send_line("MR0005;");
  pauses.started_at = serial.clock.now;
  use.link().settle(150);
  EXPECT_EQ(use.link().take_answer(), channel);
  EXPECT_TRUE(sent_at.has_value());
  EXPECT_EQ(heard(), (std::vector<std::string>{"MR0005;", "MD1;"}));
}

TEST_F(SetInPollPause, TheScreensBytesOutAndItsPauseAreThoseWithoutTheSet) {
  // The same poll with and without a set: the line differs only by the set's own bytes.
  std::vector<std::string> written;
  std::vector<std::chrono::steady_clock::duration> elapsed;
  for (bool with_set : {false, true}) {
    testing::FakeSerial other;
    ScriptedPauses other_pauses(other.clock);
    RadioLine other_line(other.hooks(), &other_pauses);
    other.line->byte_time = character_time;
    other.line->respond = [](const std::string& text) {
      return text == "IF;" ? status_answer : std::string();
    };
    other_line.choose_port("COM1");
    other_line.hold();
    RadioLine::Use use = other_line.open(2);
    if (with_set) {
      other_pauses.script.emplace_back(10ms, [&other_line] {
        other_line.queue_set([](RadioExchange&) { FAIL() << "not at the boundary"; }, [] {
          return std::optional(RadioLine::PlannedSets{{"MD1;"}, {}, {}});
        });
      });
    }
    RadioExchange& link = use.link();
    std::vector<RadioAnswer> answers;
    for (int i = 0; i < 2; ++i) {
      link.send_line("IF;");
      other_pauses.started_at = other.clock.now;
      link.settle(150);
      answers.push_back(link.take_answer());
    }
    EXPECT_EQ(answers, (std::vector<RadioAnswer>{status_answer, status_answer}));
    written.push_back(other.line->written);
    elapsed.push_back(other.clock.now - other.line->opened_at);
  }
  EXPECT_EQ(elapsed[0], elapsed[1]);
  EXPECT_EQ(written[0], "IF;\rIF;\r");
  EXPECT_EQ(written[1], "IF;\rMD1;\rIF;\r");
}

TEST_F(SetInPollPause, WorkThatAsksOrCannotPlanItsSetsWaitsForTheBoundary) {
  RadioLine::Use use = line.open(2);
  radio_answers_after(5ms);
  std::vector<std::string> order;
  // A read (no plan), then a set whose plan needs the radio after all: neither goes in the
  // pause, and the read keeps its turn ahead of the set behind it.
  pauses.script.emplace_back(10ms, [&] {
    line.queue([&](RadioExchange& link) {
      order.push_back("read");
      link.send_line("FB;");
    });
  });
  queue_set_at(11ms, {"FA00014074000;"});
  poll(use.link());
  EXPECT_EQ(heard(), std::vector<std::string>{"IF;"});
  EXPECT_FALSE(sent_at.has_value());

  line.queue_set([](RadioExchange& link) { link.send_line("FN1;"); },
                 [] { return std::optional<RadioLine::PlannedSets>(); });
  radio_answers_after(5ms);
  use.link().send_line("IF;");  // the boundary carries the read alone
  EXPECT_EQ(order, std::vector<std::string>{"read"});
  pauses.started_at = serial.clock.now;
  use.link().settle(150);
  use.link().take_answer();
  // The planned set went inside this pause; the one that could not plan waits.
  EXPECT_EQ(heard(), (std::vector<std::string>{"IF;", "FB;", "IF;", "FA00014074000;"}));
  EXPECT_TRUE(line.work_waiting());
}

TEST_F(SetInPollPause, TheAnswerAskedBeforeTheSetIsNoRecentAnswer) {
  RadioLine::Use use = line.open(2);
  radio_answers_after(5ms);
  poll(use.link());
  ASSERT_EQ(line.recent_answer("IF;", 1s), status_answer);

  radio_answers_after(5ms);
  queue_set_at(20ms, {"FA00014074000;"});
  poll(use.link());
  ASSERT_TRUE(sent_at.has_value());
  // A read now must ask the radio: the poll's answer tells the frequency before the set.
  EXPECT_EQ(line.recent_answer("IF;", 1s), std::nullopt);
}

TEST_F(SetInPollPause, WhatTheSetToldStandsOverTheAnswerAskedBeforeIt) {
  RadioLine::Use use = line.open(2);
  radio_answers_after(5ms);
  queue_set_at(20ms, {"FN1;", "SP1;"});
  poll(use.link());  // the answer says VFO A, no split
  ASSERT_TRUE(sent_at.has_value());
  EXPECT_EQ(line.known_function(1s), RadioFunction::vfo_b);

  // A set that leaves the function alone: the answer, whole after the FN of the last pause, is
  // the latest word on the VFO.
  radio_answers_after(5ms);
  sent_at.reset();
  queue_set_at(20ms, {"MD1;"});
  poll(use.link());
  ASSERT_TRUE(sent_at.has_value());
  EXPECT_EQ(line.known_function(1s), RadioFunction::vfo_a);
}

struct NeverAnsweredCase {
  const char* line;
  bool set;
};

class NeverAnswered : public ::testing::TestWithParam<NeverAnsweredCase> {};

TEST_P(NeverAnswered, AreTheSetsTheRadioTakesWithoutAWord) {
  EXPECT_EQ(radio_never_answers(GetParam().line), GetParam().set) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NeverAnswered,
    ::testing::Values(NeverAnsweredCase{"FA00014074000;", true},
                      NeverAnsweredCase{"FB00007050000;", true},
                      NeverAnsweredCase{"MD3;", true}, NeverAnsweredCase{"FN2;", true},
                      NeverAnsweredCase{"SP0;", true}, NeverAnsweredCase{"TX;", true},
                      NeverAnsweredCase{"RX;", true}, NeverAnsweredCase{"RT1;", true},
                      NeverAnsweredCase{"XT0;", true}, NeverAnsweredCase{"LK1;", true},
                      NeverAnsweredCase{"MC 05;", true}, NeverAnsweredCase{"UP;", true},
                      NeverAnsweredCase{"DN;", true},
                      // Queries, and lines that only look like sets.
                      NeverAnsweredCase{"FA;", false}, NeverAnsweredCase{"IF;", false},
                      NeverAnsweredCase{"ID;", false}, NeverAnsweredCase{"MD;", false},
                      NeverAnsweredCase{"MR00 05;", false},
                      NeverAnsweredCase{"FA0001407400;", false},
                      NeverAnsweredCase{"FA0001407400x;", false},
                      NeverAnsweredCase{"FN1", false}, NeverAnsweredCase{"MDx;", false},
                      NeverAnsweredCase{"MW0 0500014250000200    ;", false},
                      NeverAnsweredCase{"", false}),
    tq27::testing::CaseName(&NeverAnsweredCase::line));

}  // namespace
}  // namespace tq27
