// The run's line: one exchange at a time. Work that other programs have for the radio arrives
// at any moment (during a pause, between a command and the take of its answer, in a key wait)
// and goes on the line only at an exchange boundary: just before a screen's next command.

#include "link/radio_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/radio_commands.h"
#include "support/case_names.h"
#include "support/fake_serial_port.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

using testing::FakeSerial;

const std::string status_answer = if_answer(rit_on_channel_05);

// The radio answers "IF;" with its status (14.250 MHz, USB, VFO A) and nothing else.
void answer_status_queries(FakeSerial& serial) {
  serial.line->respond = [](const std::string& text) -> std::string {
    return text == "IF;" ? status_answer : "";
  };
}

// Where, in a screen's exchange ("IF;", pause, take), a client's request arrives.
enum class Arrival { before_command, in_the_pause, after_the_take };

struct ArrivalCase {
  const char* name;
  Arrival arrival;
};

class LineBoundary : public ::testing::TestWithParam<ArrivalCase> {
 protected:
  void SetUp() override {
    serial.line->respond = [](const std::string& text) -> std::string {
      if (text == "IF;") return status_answer;
      if (text == "FA;") return "FA00014250000;";
      if (text == "FB;") return "FB00007050000;";
      return {};
    };
  }
  // The client's work: a read of VFO B, with its own pause and take.
  RadioLine::LineWork client_work() {
    return [this](RadioExchange& link) {
      link.send_line("FB;");
      link.settle(150);
      answers.push_back(link.take_answer());
    };
  }
  // One poll exchange of a screen, with the work queued at the moment the case names.
  void screen_exchange(RadioLine& line, RadioExchange& link, const char* command) {
    if (GetParam().arrival == Arrival::before_command) line.queue(client_work());
    link.send_line(command);
    if (GetParam().arrival == Arrival::in_the_pause) line.queue(client_work());
    link.settle(150);
    link.take_answer();
    if (GetParam().arrival == Arrival::after_the_take) line.queue(client_work());
  }

  FakeSerial serial;
  std::vector<RadioAnswer> answers;
};

TEST_P(LineBoundary, WorkGoesOnTheLineOnlyBetweenTheScreensExchanges) {
  RadioLine line(serial.hooks());
  line.choose_port("COM1");
  RadioLine::Use use = line.open(2);
  screen_exchange(line, use.link(), "IF;");
  use.link().send_line("FA;");  // the next exchange's command: the boundary
  use.link().settle(150);
  use.link().take_answer();

  // The screen's own command and its take are never split by the client's exchange.
  const std::vector<std::string> lines = serial.line->events_of({"line", "take"});
  std::vector<std::string> expected;
  const std::vector<std::string> screen_if = {"line IF;", "take " + status_answer};
  const std::vector<std::string> client_fb = {"line FB;", "take FB00007050000;"};
  const std::vector<std::string> screen_fa = {"line FA;", "take FA00014250000;"};
  if (GetParam().arrival == Arrival::before_command) {
    // Queued before the screen's first command: that command is the boundary.
    expected = client_fb;
    expected.insert(expected.end(), screen_if.begin(), screen_if.end());
  } else {
    expected = screen_if;
    expected.insert(expected.end(), client_fb.begin(), client_fb.end());
  }
  expected.insert(expected.end(), screen_fa.begin(), screen_fa.end());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(answers, (std::vector<RadioAnswer>{"FB00007050000;"}));
  // The client's pause was the full 150 counts, like any exchange's: every exchange's line is
  // followed by one sleep of 150 counts.
  const std::vector<std::string> lines_and_sleeps = serial.line->events_of({"line", "sleep"});
  const std::string settle_sleep = "sleep 187500";
  for (std::size_t i = 0; i < lines_and_sleeps.size(); ++i) {
    if (lines_and_sleeps[i].starts_with("line")) {
      ASSERT_LT(i + 1, lines_and_sleeps.size());
      EXPECT_EQ(lines_and_sleeps[i + 1], settle_sleep) << "after " << lines_and_sleeps[i];
    }
  }
  EXPECT_FALSE(line.work_waiting());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, LineBoundary,
    ::testing::Values(ArrivalCase{"BeforeTheCommand", Arrival::before_command},
                      ArrivalCase{"InThePause", Arrival::in_the_pause},
                      ArrivalCase{"AfterTheTake", Arrival::after_the_take}),
    tq27::testing::CaseName());

// Clients that keep setting do not take over a screen's pace: one piece of work that uses the
// line per boundary of the screen, work that needs no line goes on with it, and a key wait
// carries out the rest.
TEST(RadioLineShare, AScreensBoundaryCarriesOneExchangeOfWork) {
  FakeSerial serial;
  answer_status_queries(serial);
  RadioLine line(serial.hooks());
  line.choose_port("COM1");
  RadioLine::Use use = line.open(2);
  std::vector<std::string> done;
  const auto set = [&done](std::string command) {
    return [&done, command](RadioExchange& link) {
      link.send_line(command);
      done.push_back(command);
    };
  };
  line.queue([&done](RadioExchange&) { done.push_back("known"); });
  line.queue(set("FA00007074000;"));
  line.queue([&done](RadioExchange&) { done.push_back("known too"); });
  line.queue(set("FA00007075000;"));
  line.queue(set("MD1;"));
  use.link().send_line("IF;");
  EXPECT_EQ(done, (std::vector<std::string>{"known", "FA00007074000;"}));
  use.link().settle(150);
  use.link().take_answer();
  use.link().send_line("FA;");
  EXPECT_EQ(done, (std::vector<std::string>{"known", "FA00007074000;", "known too",
                                            "FA00007075000;"}));
  EXPECT_TRUE(line.work_waiting());
  EXPECT_TRUE(line.run_queued());
  EXPECT_FALSE(line.work_waiting());
  EXPECT_EQ(serial.line->events_of({"line"}),
            (std::vector<std::string>{"line FA00007074000;", "line IF;", "line FA00007075000;",
                                      "line FA;", "line MD1;"}));
}

class RadioLineTest : public ::testing::Test {
 protected:
  RadioLine& make_line() {
    line.emplace(serial.hooks());
    line->choose_port("COM2");
    return *line;
  }
  FakeSerial serial;
  std::optional<RadioLine> line;
};

TEST_F(RadioLineTest, UnheldLineOpensAndClosesForEachScreenAsBefore) {
  RadioLine& radio_line = make_line();
  { RadioLine::Use use = radio_line.open(2); }
  { RadioLine::Use use = radio_line.open(1); }
  EXPECT_EQ(serial.line->events_of({"open", "close"}),
            (std::vector<std::string>{"open /dev/fake-com2 4800,n,8,2", "close",
                                      "open /dev/fake-com2 4800,n,8,1", "close"}));
}

TEST_F(RadioLineTest, HeldLineOpensOnceAndOnlyTheStopBitsChangeForTheLoad) {
  RadioLine& radio_line = make_line();
  radio_line.hold();
  { RadioLine::Use status = radio_line.open(2); }
  {
    RadioLine::Use load = radio_line.open(1);
    load.link().send_line("MW0 00;");
  }
  { RadioLine::Use readout = radio_line.open(2); }
  EXPECT_TRUE(serial.line->open);
  radio_line.let_go();
  EXPECT_EQ(serial.line->events_of({"open", "settings", "line", "close"}),
            (std::vector<std::string>{"open /dev/fake-com2 4800,n,8,2", "settings 4800,n,8,1",
                                      "line MW0 00;", "settings 4800,n,8,2", "close"}));
}

TEST_F(RadioLineTest, WorkWaitsForTheKeyWaitsRunAndRunsInOrder) {
  RadioLine& radio_line = make_line();
  radio_line.hold();
  std::vector<int> ran;
  radio_line.queue([&](RadioExchange&) { ran.push_back(1); });
  radio_line.queue([&](RadioExchange& link) {
    ran.push_back(2);
    // Work queued by work waits for the next boundary, so a screen keeps its turn.
    radio_line.queue([&](RadioExchange&) { ran.push_back(3); });
    link.send_line("SP1;");
  });
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(radio_line.run_queued());
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_TRUE(radio_line.work_waiting());
  EXPECT_TRUE(radio_line.run_queued());
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(radio_line.run_queued());  // nothing left
}

TEST_F(RadioLineTest, NothingRunsOnAClosedLine) {
  RadioLine& radio_line = make_line();
  bool ran = false;
  radio_line.queue([&](RadioExchange&) { ran = true; });
  EXPECT_FALSE(radio_line.run_queued());
  EXPECT_FALSE(ran);
  EXPECT_TRUE(radio_line.work_waiting());  // kept for when the line is open
}

// The network server's side of the pauses, as the line sees it.
class CountingPauseServer : public PauseServer {
 public:
  bool serve_pause(std::chrono::microseconds length,
                   const std::function<void()>& on_interrupt) override {
    if (!serving) return false;
    served.push_back(length);
    with_interrupt.push_back(static_cast<bool>(on_interrupt));
    return true;
  }
  bool serving = false;
  std::vector<std::chrono::microseconds> served;
  std::vector<bool> with_interrupt;
};

TEST(RadioLinePauses, GoToThePauseServerOnceItServesAndTheLinkSleepsThemBefore) {
  FakeSerial serial;
  answer_status_queries(serial);
  CountingPauseServer server;
  RadioLine line(serial.hooks(), &server);
  line.choose_port("COM1");
  RadioLine::Use use = line.open(2);
  use.link().settle(150);
  EXPECT_EQ(serial.line->events_of({"sleep"}), std::vector<std::string>{"sleep 187500"});
  EXPECT_TRUE(server.served.empty());

  server.serving = true;
  use.link().send_line("IF;");
  use.link().settle(150);
  use.link().take_answer();
  // The settle is the server's; the link's own clock slept nothing more.
  EXPECT_EQ(server.served,
            std::vector<std::chrono::microseconds>{std::chrono::microseconds(187500)});
  EXPECT_EQ(server.with_interrupt, std::vector<bool>{true});  // a signal is acted on in it
  EXPECT_EQ(serial.line->events_of({"sleep"}).size(), 1u);
}

struct RecentCase {
  const char* name;
  std::function<void(RadioExchange&, testing::FakeClock&)> after_poll;
  bool still_known;
};

class RecentAnswer : public ::testing::TestWithParam<RecentCase> {};

TEST_P(RecentAnswer, IsTheLatestPollUnlessItIsOldOrASetFollowed) {
  FakeSerial serial;
  answer_status_queries(serial);
  RadioLine line(serial.hooks());
  line.choose_port("COM1");
  RadioLine::Use use = line.open(2);
  use.link().send_line("IF;");
  use.link().settle(150);
  use.link().take_answer();
  GetParam().after_poll(use.link(), serial.clock);
  const auto known = line.recent_answer("IF;", std::chrono::milliseconds(1000));
  EXPECT_EQ(known.has_value(), GetParam().still_known);
  if (known) {
    EXPECT_EQ(*known, status_answer);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecentAnswer,
    ::testing::Values(
        RecentCase{"Fresh", [](RadioExchange&, testing::FakeClock&) {}, true},
        RecentCase{"AfterAnotherQuery",
                   [](RadioExchange& link, testing::FakeClock&) { link.send_line("FA;"); }, true},
        RecentCase{"AfterAMemoryQuery",
                   [](RadioExchange& link, testing::FakeClock&) { link.send_line("MR0005;"); },
                   true},
        RecentCase{"OlderThanACycle",
                   [](RadioExchange&, testing::FakeClock& clock) {
                     clock.now += std::chrono::milliseconds(1001);
                   },
                   false},
        RecentCase{"AfterAFrequencySet",
                   [](RadioExchange& link, testing::FakeClock&) { link.send_line("FA00007074000;"); },
                   false},
        RecentCase{"AfterAModeSet",
                   [](RadioExchange& link, testing::FakeClock&) { link.send_line("MD1;"); }, false},
        RecentCase{"AfterAnEmptyAnswerToTheSameQuery",
                   [](RadioExchange& link, testing::FakeClock&) {
                     link.send_line("IF;");
                     link.take_waiting();  // the answer is taken away before the take
                     link.take_answer();   // nothing came: the old answer is no longer the latest
                   },
                   false}),
    tq27::testing::CaseName());

// As Hamlib's rigctld keeps its own: the next client's read within half a second, never past a
// set, never past its age.
TEST(RadioLineRecent, AClientsOwnReadStandsForHalfASecondUntilASet) {
  FakeSerial serial;
  answer_status_queries(serial);
  RadioLine line(serial.hooks());
  line.choose_port("COM1");
  line.hold();
  const auto read = [&line] {
    line.queue([](RadioExchange& link) {
      link.send_line("IF;");
      link.settle(150);
      link.take_answer();
    });
    line.run_queued();
  };
  read();
  const auto read_at = serial.clock.now;
  EXPECT_EQ(line.recent_answer("IF;", std::chrono::milliseconds(1000)), status_answer);
  serial.clock.now = read_at + std::chrono::milliseconds(500);
  EXPECT_TRUE(line.recent_answer("IF;", std::chrono::milliseconds(1000)).has_value());
  serial.clock.now = read_at + std::chrono::milliseconds(501);
  EXPECT_FALSE(line.recent_answer("IF;", std::chrono::milliseconds(1000)).has_value());
  read();
  line.queue([](RadioExchange& link) { link.send_line("FA00007074000;"); });
  line.run_queued();
  EXPECT_FALSE(line.recent_answer("IF;", std::chrono::milliseconds(1000)).has_value());
}

// The VFO a set goes to, known from the status answer and from the "FN" tq27 sent, outlives the
// sets that leave it alone and is forgotten by what may change it or by silence.
TEST(RadioLineKnown, TheFunctionOutlivesFrequencySetsAndGoesWithSilence) {
  FakeSerial serial;
  answer_status_queries(serial);
  RadioLine line(serial.hooks());
  line.choose_port("COM1");
  line.hold();
  const auto work = [&line](std::function<void(RadioExchange&)> steps) {
    line.queue(std::move(steps));
    line.run_queued();
  };
  const auto ask = [](std::string_view query) {
    return [query](RadioExchange& link) {
      link.send_line(query);
      link.settle(150);
      if (link.take_answer().empty()) link.note_unanswered();
    };
  };
  const auto age = std::chrono::milliseconds(1000);
  EXPECT_EQ(line.known_function(age), std::nullopt);
  work(ask("IF;"));
  EXPECT_EQ(line.known_function(age), RadioFunction::vfo_a);
  work([](RadioExchange& link) {
    link.send_line("FA00007074000;");
    link.send_line("FN1;");
    link.send_line("FB00007050000;");
    link.send_line("MD2;");
  });
  EXPECT_EQ(line.known_function(age), RadioFunction::vfo_b);
  // "FA;" goes unanswered here: a radio that says nothing may have been switched off.
  work(ask("FA;"));
  EXPECT_EQ(line.known_function(age), std::nullopt);
  work(ask("IF;"));
  line.let_go();
  line.hold();
  EXPECT_EQ(line.known_function(age), std::nullopt);
}
TEST(RadioLineRecent, ClientsShareOneQueryWithinABoundaryUntilASet) {
  FakeSerial serial;
  answer_status_queries(serial);
  RadioLine line(serial.hooks());
  line.choose_port("COM1");
  line.hold();
  std::vector<bool> shared;
  const auto read = [&](RadioExchange& link) {
    if (line.answer_at_this_boundary("IF;")) {
      shared.push_back(true);
      return;
    }
    shared.push_back(false);
    link.send_line("IF;");
    link.settle(150);
    link.take_answer();
  };
  line.queue(read);
  line.queue(read);
  line.queue([](RadioExchange& link) { link.send_line("MD1;"); });
  line.queue(read);
  line.run_queued();
  line.queue(read);  // the next boundary asks again
  line.run_queued();
  EXPECT_EQ(shared, (std::vector<bool>{false, true, false, false}));
  EXPECT_FALSE(line.answer_at_this_boundary("IF;").has_value());
}

TEST(RadioLineTransmit, LettingGoOfAKeyedRadioPutsItBackToReceiveFirst) {
  FakeSerial serial;
  RadioLine line(serial.hooks());
  line.choose_port("COM1");
  line.hold();
  line.queue([](RadioExchange& link) { link.send_line(command::transmit); });
  line.run_queued();
  EXPECT_TRUE(line.transmitting());
  line.let_go();
  EXPECT_EQ(serial.line->heard, (std::vector<std::string>{"TX;", "RX;"}));
  EXPECT_FALSE(serial.line->open);
}

TEST(RadioLineTransmit, ARadioPutBackToReceiveIsNotSentRxAgain) {
  FakeSerial serial;
  {
    RadioLine line(serial.hooks());
    line.choose_port("COM1");
    line.hold();
    line.queue([](RadioExchange& link) {
      link.send_line(command::transmit);
      link.send_line(command::receive);
    });
    line.run_queued();
  }
  EXPECT_EQ(serial.line->heard, (std::vector<std::string>{"TX;", "RX;"}));
}

}  // namespace
}  // namespace tq27
