// The server on the shared line, on real loopback sockets, with the radio's line on a fake
// serial port and the server's clock fake: many clients at once, each answered once and in
// order; a client that misbehaves or goes loses nothing for the others; a request that cannot
// reach the radio in time gets its time-out answer and is never carried out.

#include "sharing/sharing_server.h"

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "client_requests.h"
#include "link/pause_counts.h"
#include "link/radio_line.h"
#include "served_hooks.h"
#include "flrig_post.h"
#include "sharing/flrig_handler.h"
#include "sharing/rigctl_handler.h"
#include "support/billion_laughs.h"
#include "support/case_names.h"
#include "support/fake_serial_port.h"
#include "support/following_radio.h"
#include "support/peer.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;

using testing::Peer;

std::size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The radio behind the fake port: a TS-440S whose VFO A follows "FA" and whose status tells it.
class SharingServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    serial.line->respond = [this](const std::string& text) {
      return silent ? std::string() : testing::following_answer(status, text);
    };
    line.emplace(served_hooks(serial, server));
    line->choose_port("COM1");
    line->hold();
    handler.emplace(*line);
    server.emplace(*line, loop);
    server->add_listener(listener, *handler);
    server->start();
  }

  // Serves, with the line free, until `done` or five seconds of real time have passed.
  bool serve_until(const std::function<bool()>& done) { return serve(done, true); }
  // Serves without the line (a screen's long exchange) until `done` or five seconds.
  bool serve_busy_until(const std::function<bool()>& done) { return serve(done, false); }
  bool serve(const std::function<bool()>& done, bool line_free) {
    return keep_serving(*server, done, line_free);
  }
  void wait_for_network(std::chrono::milliseconds most) {
    pollfd wake{server->wake_fd(), POLLIN, 0};
    ::poll(&wake, 1, static_cast<int>(most.count()));
  }
  std::vector<std::string> heard() const { return serial.line->heard; }

  testing::FakeSerial serial;
  StatusFields status;
  bool silent = false;
  std::vector<std::chrono::milliseconds> waits;
  TcpListener listener{ListenAddress{"127.0.0.1", 0}};
  std::optional<RadioLine> line;
  std::optional<RigctlHandler> handler;
  EventLoop loop{testing::fake_loop_waiter(serial.clock, &waits)};
  std::optional<SharingServer> server;
};

TEST_F(SharingServerTest, EightClientsAtOnceEachGetTheirOwnAnswersInOrder) {
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < 8; ++i) peers.push_back(std::make_unique<Peer>(listener.name()));
  for (auto& peer : peers) peer->send("f\nm\nv\n");
  EXPECT_TRUE(serve_until([&] {
    for (auto& peer : peers) {
      if (peer->received() != "14250000\nUSB\n2200\nVFOA\n") return false;
    }
    return true;
  }));
  EXPECT_EQ(server->clients(), 8u);
}

// --- A request's line and what a client writes ahead ---------------------------------------

struct LineLengthCase {
  const char* name;
  std::string bytes;
  bool closes;
};

class RequestLineLength : public SharingServerTest,
                          public ::testing::WithParamInterface<LineLengthCase> {};

TEST_P(RequestLineLength, OnlyAnOverlongLineClosesItsClientAndNoOther) {
  Peer sender(listener.name());
  Peer polite(listener.name());
  std::size_t sent = 0;
  const std::string& bytes = GetParam().bytes;
  EXPECT_TRUE(serve_until([&] {
    sent += sender.send(bytes.substr(sent));
    if (GetParam().closes) return sent == bytes.size() && sender.closed_by_server();
    return sent == bytes.size() && !sender.received().empty();
  })) << sent;
  polite.send("f\n");
  EXPECT_TRUE(serve_until([&] { return polite.received() == "14250000\n"; }));
  EXPECT_EQ(server->clients(), GetParam().closes ? 1u : 2u);
  if (!GetParam().closes) {
    EXPECT_EQ(sender.received(), "RPRT -1\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestLineLength,
    ::testing::Values(
        LineLengthCase{"SixtyFourKibWithoutItsEnd", std::string(64 * 1024, 'f'), true},
        LineLengthCase{"SixtyFourKibWithItsEnd", std::string(64 * 1024, 'f') + "\n", true},
        LineLengthCase{"JustOverTheLimit", "\\" + std::string(4096, 'x') + "\n",
                       true},
        LineLengthCase{"JustUnderTheLimit",
                       "\\" + std::string(4094, 'x') + "\n", false},
        // The limit as the README states it: a line of 4 KiB, its end not counted.
        LineLengthCase{"FourKibAndItsEnd", "\\" + std::string(4095, 'x') + "\n", false},
        LineLengthCase{"FourKibAndOneAndItsEnd", "\\" + std::string(4096, 'x') + "\n", true},
        LineLengthCase{"FourKibAndOneWithoutItsEnd", "\\" + std::string(4096, 'x'), true}),
    tq27::testing::CaseName());

TEST_F(SharingServerTest, FourHundredSetsWrittenAtOnceAreFourHundredAnswersAndCommands) {
  std::string requests;
  for (int i = 0; i < 400; ++i) requests += "F 14074000\n";
  ASSERT_EQ(requests.size(), 4400u);
  Peer peer(listener.name());
  std::size_t sent = 0;
  std::string expected;
  for (int i = 0; i < 400; ++i) expected += "RPRT 0\n";
  EXPECT_TRUE(serve_until([&] {
    sent += peer.send(requests.substr(sent));
    return peer.received() == expected;
  })) << peer.received().size();
  EXPECT_EQ(count_of(heard(), "FA00014074000;"), 400u);
  EXPECT_FALSE(peer.ended);
}

TEST_F(SharingServerTest, ThousandsOfReadsWrittenAheadAtTheMenuAreEachAnswered) {
  std::string requests;
  std::string expected;
  for (int i = 0; i < 2100; ++i) {
    requests += "f\n";
    expected += "14250000\n";
  }
  Peer peer(listener.name());
  std::size_t sent = 0;
  EXPECT_TRUE(serve_until([&] {
    sent += peer.send(requests.substr(sent));
    return peer.received().size() >= expected.size();
  }));
  EXPECT_EQ(peer.received(), expected);
}

TEST_F(SharingServerTest, AClientThatAsksWithoutReadingIsLetGo) {
  // Each answer is far longer than its request: the answers pile up unread.
  const std::size_t answer_size =
      handler->first_look(*request_of(*handler, "\\dump_state")).answer->bytes.size();
  ASSERT_GT(answer_size, 100u);
  Peer greedy(listener.name(), 4096);
  Peer polite(listener.name());
  std::string requests;
  for (int i = 0; i < 1000; ++i) requests += "\\dump_state\n";
  EXPECT_TRUE(serve_busy_until([&] {
    greedy.send(requests);
    return server->clients() == 1;
  }));
  polite.send("f\n");
  EXPECT_TRUE(serve_until([&] { return polite.received() == "14250000\n"; }));
}

// --- Time-outs -------------------------------------------------------------------------------

TEST_F(SharingServerTest, ATimedOutRequestIsNeverCarriedOutAndTheNextOneIsServed) {
  Peer peer(listener.name());
  peer.send("F 7074000\nF 7100000\n");
  // A screen's long exchange: the line is not free, only the pauses serve.
  ASSERT_TRUE(serve_busy_until([&] { return line->work_waiting(); }));
  serial.clock.now += 899ms;
  server->serve_ready();
  EXPECT_EQ(peer.received(), "");
  serial.clock.now += 1ms;
  ASSERT_TRUE(serve_busy_until([&] { return peer.received() == "RPRT -5\n"; }));
  // The line comes free: only the second set reaches the radio, and gets its own answer.
  EXPECT_TRUE(serve_until([&] { return peer.received() == "RPRT -5\nRPRT 0\n"; }))
      << peer.received();
  EXPECT_EQ(count_of(heard(), "FA00007074000;"), 0u);
  EXPECT_EQ(count_of(heard(), "FA00007100000;"), 1u);
}

TEST_F(SharingServerTest, ARequestLetInByATimeOutWaitsItsTurnBehindTheOthers) {
  Peer first(listener.name());
  Peer second(listener.name());
  first.send("F 7074000\nF 7100000\n");
  ASSERT_TRUE(serve_busy_until([&] { return line->work_waiting(); }));
  serial.clock.now += 450ms;
  second.send("F 7200000\n");
  ASSERT_TRUE(serve_busy_until([&] { return server->requests_waiting() == 2; }));
  serial.clock.now += 450ms;
  server->serve_ready();
  ASSERT_EQ(first.received(), "RPRT -5\n");
  EXPECT_TRUE(serve_until([&] {
    return first.received() == "RPRT -5\nRPRT 0\n" && second.received() == "RPRT 0\n";
  }));
  std::vector<std::string> sets = heard();
  std::erase_if(sets, [](const std::string& text) { return !text.starts_with("FA"); });
  EXPECT_EQ(sets, (std::vector<std::string>{"FA00007200000;", "FA00007100000;"}));
}

TEST_F(SharingServerTest, APauseWakesWhenTheOldestRequestTimesOut) {
  Peer peer(listener.name());
  peer.send("F 7074000\n");
  ASSERT_TRUE(serve_busy_until([&] { return line->work_waiting(); }));
  ASSERT_TRUE(server->next_deadline().has_value());
  EXPECT_EQ(*server->next_deadline() - serial.clock.now, 900ms);
  const auto start = serial.clock.now;
  waits.clear();
  server->pause(5s, {});
  ASSERT_FALSE(waits.empty());
  EXPECT_LE(waits.front(), 900ms);
  EXPECT_EQ(serial.clock.now - start, 5s);
  EXPECT_EQ(peer.received(), "RPRT -5\n");
  EXPECT_FALSE(server->next_deadline().has_value());
}

TEST_F(SharingServerTest, ARadioThatDoesNotAnswerIsTheTimeOutAndTheNextRequestGoesOn) {
  silent = true;
  Peer peer(listener.name());
  peer.send("f\n\\chk_vfo\n");
  EXPECT_TRUE(serve_until([&] { return peer.received() == "RPRT -5\n0\n"; }))
      << peer.received();
}

// A protocol whose one request makes a long exchange, longer than the time-out.
class SlowProtocol : public ClientProtocol {
 public:
  ClientRequestPtr take_request(std::string& received) override {
    const std::size_t end = received.find('\n');
    if (end == std::string::npos) return nullptr;
    auto request = std::make_shared<const TextRequest>(received.substr(0, end));
    received.erase(0, end + 1);
    return request;
  }
  std::size_t longest_request() const override { return 100; }
  FirstLook first_look(const ClientRequest&) override { return {}; }
  ClientAnswer answer_with_line(const ClientRequest& request, RadioExchange& link) override {
    link.send_line("FA00007074000;");
    link.settle(1000);  // the link's pauses, which serve the others
    link.send_line("FA00007074000;");
    return {"done " + text_of(request) + "\n", false};
  }
  ClientAnswer timed_out(const ClientRequest& request) override {
    return {"late " + text_of(request) + "\n", false};
  }
};

TEST_F(SharingServerTest, AnExchangeThatStartedRunsToItsEndAndGetsItsOwnAnswer) {
  TcpListener slow_listener{ListenAddress{"127.0.0.1", 0}};
  SlowProtocol slow;
  server->add_listener(slow_listener, slow);
  Peer peer(slow_listener.name());
  peer.send("one\ntwo\n");
  const auto start = serial.clock.now;
  EXPECT_TRUE(serve_until([&] { return peer.received() == "done one\ndone two\n"; }))
      << peer.received();
  EXPECT_GT(serial.clock.now - start, 1800ms);
}

// --- The transmitter -------------------------------------------------------------------------

// A step of a transmitter case: a client (0 or 1) sends a request, goes, or time passes.
struct TransmitterStep {
  enum Kind { ask, leave, wait } kind;
  int client = 0;
  const char* request = "";
  std::chrono::seconds length{0};
};

struct TransmitterCase {
  const char* name;
  std::vector<TransmitterStep> steps;
  bool transmitting_after;
};

class TransmitterOwner : public SharingServerTest,
                         public ::testing::WithParamInterface<TransmitterCase> {};

TEST_P(TransmitterOwner, OnlyTheClientThatKeyedLastReleasesIt) {
  std::unique_ptr<Peer> peers[2] = {std::make_unique<Peer>(listener.name()),
                                    std::make_unique<Peer>(listener.name())};
  std::size_t answers[2] = {0, 0};
  for (const TransmitterStep& step : GetParam().steps) {
    Peer* peer = peers[step.client].get();
    switch (step.kind) {
      case TransmitterStep::ask:
        peer->send(std::string(step.request) + "\n");
        ++answers[step.client];
        ASSERT_TRUE(serve_until([&] {
          return static_cast<std::size_t>(std::count(peer->received().begin(),
                                                     peer->received().end(), '\n')) ==
                 answers[step.client];
        })) << step.request;
        break;
      case TransmitterStep::leave:
        peer->close();
        ASSERT_TRUE(serve_until([&] { return server->clients() == 1; }));
        break;
      case TransmitterStep::wait:
        serial.clock.now += step.length;
        server->serve_with_line_free();
        break;
    }
  }
  server->serve_with_line_free();
  EXPECT_EQ(line->transmitting(), GetParam().transmitting_after);
  EXPECT_EQ(status.transmitting == '1', GetParam().transmitting_after);
}

using Step = TransmitterStep;
INSTANTIATE_TEST_SUITE_P(
    Cases, TransmitterOwner,
    ::testing::Values(
        TransmitterCase{"TheKeyerLeaves", {{Step::ask, 0, "T 1"}, {Step::leave, 0}}, false},
        TransmitterCase{"TheFirstKeyerLeavesAfterAnotherKeyed",
                        {{Step::ask, 0, "T 1"}, {Step::ask, 1, "T 1"}, {Step::leave, 0}},
                        true},
        TransmitterCase{"TheLastKeyerLeaves",
                        {{Step::ask, 0, "T 1"}, {Step::ask, 1, "T 1"}, {Step::leave, 1}},
                        false},
        TransmitterCase{"AReaderLeaves",
                        {{Step::ask, 0, "T 1"}, {Step::ask, 1, "t"}, {Step::ask, 1, "f"},
                         {Step::leave, 1}},
                        true},
        TransmitterCase{"TheKeyerIsSilentForThirtySeconds",
                        {{Step::ask, 0, "T 1"}, {Step::wait, 0, "", 30s}}, false},
        TransmitterCase{"TheKeyerIsSilentForLess",
                        {{Step::ask, 0, "T 1"}, {Step::wait, 0, "", 29s}}, true},
        TransmitterCase{"TheKeyerKeepsAsking",
                        {{Step::ask, 0, "T 1"},
                         {Step::wait, 0, "", 20s},
                         {Step::ask, 0, "t"},
                         {Step::wait, 0, "", 20s}},
                        true},
        TransmitterCase{"AReaderIsNoKeyerWhenTheKeyerIsSilent",
                        {{Step::ask, 0, "T 1"},
                         {Step::wait, 0, "", 20s},
                         {Step::ask, 1, "t"},
                         {Step::wait, 0, "", 10s}},
                        false}),
    tq27::testing::CaseName());

// --- What the line already knows -------------------------------------------------------------

TEST_F(SharingServerTest, ReadsQueuedForOneBoundaryShareOneQuery) {
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < 3; ++i) peers.push_back(std::make_unique<Peer>(listener.name()));
  for (auto& peer : peers) peer->send("f\n");
  // All three wait for the line before it comes free once.
  ASSERT_TRUE(serve_busy_until([&] { return server->requests_waiting() == 3; }));
  line->run_queued();
  for (auto& peer : peers) EXPECT_EQ(peer->received(), "14250000\n");
  EXPECT_EQ(count_of(heard(), "IF;"), 1u);
}

// At the menu, as rigctld answers: a read's own "IF;" serves the reads after it for half a
// second, a set needs no "IF;" while the VFO is known, and the read after a set asks again.
TEST_F(SharingServerTest, AtTheMenuReadsShareTheirAnswerAndSetsAskNothing) {
  Peer peer(listener.name());
  peer.send("f\nm\nF 7074000\nF 7075000\nf\n");
  EXPECT_TRUE(serve_until([&] {
    return peer.received() == "14250000\nUSB\n2200\nRPRT 0\nRPRT 0\n7075000\n";
  })) << peer.received();
  EXPECT_EQ(heard(),
            (std::vector<std::string>{"IF;", "FA00007074000;", "FA00007075000;", "IF;"}));
  // Past half a second the next read asks the radio again.
  serial.clock.now += 501ms;
  peer.send("f\n");
  EXPECT_TRUE(serve_until([&] { return peer.received().ends_with("7075000\n7075000\n"); }));
  EXPECT_EQ(count_of(heard(), "IF;"), 3u);
}

TEST_F(SharingServerTest, APollAnswerWithoutItsEndIsNotServedToClients) {
  // The status display's poll heard a status answer cut short.
  const std::string whole = if_answer(status);
  serial.line->respond = [&](const std::string& text) -> std::string {
    if (text != "IF;") return {};
    return count_of(heard(), "IF;") == 1 ? whole.substr(0, whole.size() - 1) : whole;
  };
  {
    RadioLine::Use use = line->open(2);
    use.link().send_line("IF;");
    use.link().settle(150);
    use.link().take_answer();
  }
  Peer peer(listener.name());
  peer.send("f\n");
  EXPECT_TRUE(serve_until([&] { return peer.received() == "14250000\n"; }));
  EXPECT_EQ(count_of(heard(), "IF;"), 2u);
}

TEST_F(SharingServerTest, OneServeAtAKeyWaitCarriesOutEveryRequestWrittenAhead) {
  Peer peer(listener.name());
  ASSERT_TRUE(serve_busy_until([&] { return server->clients() == 1; }));
  peer.send("F 7074000\nF 7100000\nF 7200000\n");
  wait_for_network(2000ms);
  server->serve_with_line_free();
  EXPECT_TRUE(serve_busy_until([&] { return peer.received() == "RPRT 0\nRPRT 0\nRPRT 0\n"; }))
      << peer.received();
  EXPECT_EQ(count_of(heard(), "FA00007200000;"), 1u);
}

TEST_F(SharingServerTest, ARequestTakenInDuringAScreensLastExchangeWakesTheKeyWait) {
  Peer peer(listener.name());
  peer.send("F 7074000\n");
  // Read during a pause of the screen's last exchange, which then ends.
  ASSERT_TRUE(serve_busy_until([&] { return server->requests_waiting() == 1; }));
  waits.clear();
  server->pause(100ms, {});
  EXPECT_EQ(waits.size(), 1u) << "a pause woken by work that only a free line can do";
  // The key wait that follows is woken at once, and carries it out.
  pollfd wake{server->wake_fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&wake, 1, 0), 1);
  server->serve_with_line_free();
  EXPECT_EQ(peer.received(), "RPRT 0\n");
  EXPECT_EQ(::poll(&wake, 1, 0), 0);
}

TEST_F(SharingServerTest, EndlessWorkAtAKeyWaitLeavesTurnsForTheKeys) {
  // At 4800 baud the "IF;" of each read after a set takes about 90 ms: twenty of them outlast
  // a turn.
  serial.line->byte_time = std::chrono::microseconds(2290);
  Peer peer(listener.name());
  ASSERT_TRUE(serve_busy_until([&] { return server->clients() == 1; }));
  std::string requests;
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    const std::string hz = std::to_string(7000000 + i * 1000);
    requests += "F " + hz + "\nf\n";
    expected += "RPRT 0\n" + hz + "\n";
  }
  peer.send(requests);
  wait_for_network(2000ms);
  const auto start = serial.clock.now;
  server->serve_with_line_free();
  // One turn, and the key wait is woken at once for the next.
  EXPECT_LT(serial.clock.now - start, 1000ms);
  EXPECT_TRUE(line->work_waiting());
  pollfd wake{server->wake_fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&wake, 1, 0), 1);
  EXPECT_TRUE(serve_until([&] { return peer.received() == expected; })) << peer.received();
}

// --- Clients come and go ---------------------------------------------------------------------

TEST_F(SharingServerTest, AClientGoneMidCommandLosesNothingForTheOthers) {
  Peer leaving(listener.name());
  Peer staying(listener.name());
  leaving.send("F 7074000\n");
  ASSERT_TRUE(serve_busy_until([&] { return line->work_waiting(); }));
  leaving.close();
  staying.send("f\n");
  // The set still reached the radio, whose frequency the other client reads.
  EXPECT_TRUE(serve_until([&] { return staying.received() == "7074000\n"; }))
      << staying.received();
  EXPECT_TRUE(serve_until([&] { return server->clients() == 1; }));
}

TEST_F(SharingServerTest, QuitAnswersAndCloses) {
  Peer peer(listener.name());
  peer.send("q\nf\n");
  EXPECT_TRUE(serve_until([&] { return peer.closed_by_server(); }));
  EXPECT_EQ(peer.received(), "RPRT 0\n");
}

// A client that ends its side after a last request with no line end: rigctld answers it, then
// closes, and so does the server.
struct LastLineCase {
  const char* name;
  const char* sent;
  const char* answer;
};

class LastLineWithoutItsEnd : public SharingServerTest,
                              public ::testing::WithParamInterface<LastLineCase> {};

TEST_P(LastLineWithoutItsEnd, IsAnsweredThenTheClientClosed) {
  Peer peer(listener.name());
  peer.send(GetParam().sent);
  peer.end_sending();
  EXPECT_TRUE(serve_until([&] { return peer.closed_by_server(); }));
  EXPECT_EQ(peer.received(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LastLineWithoutItsEnd,
    ::testing::Values(LastLineCase{"Read", "f", "14250000\n"},
                      LastLineCase{"Mode", "m", "USB\n2200\n"},
                      LastLineCase{"Set", "F 14250000", "RPRT 0\n"},
                      LastLineCase{"LongName", "\\get_freq", "14250000\n"},
                      LastLineCase{"Extended", "+f", "get_freq:\nFrequency: 14250000\nRPRT 0\n"},
                      LastLineCase{"TwoOnTheLine", "fm", "14250000\nUSB\n2200\n"},
                      LastLineCase{"AfterAWholeLine", "f\nm", "14250000\nUSB\n2200\n"},
                      LastLineCase{"NothingLeft", "f\n", "14250000\n"}),
    tq27::testing::CaseName());

TEST_F(SharingServerTest, WhenTheRadioIsGoneEveryRequestIsAnsweredAtOnceAndClientsClosed) {
  Peer waiting(listener.name());
  waiting.send("F 7074000\nf\n+f\n");
  ASSERT_TRUE(serve_busy_until([&] { return line->work_waiting(); }));
  server->radio_gone();
  EXPECT_TRUE(serve_busy_until([&] { return waiting.closed_by_server(); }));
  EXPECT_EQ(waiting.received(), "RPRT -5\nRPRT -5\nget_freq:\nRPRT -5\n");
  EXPECT_EQ(server->clients(), 0u);
  Peer late(listener.name());
  late.send("f\n");
  EXPECT_TRUE(serve_busy_until([&] { return late.closed_by_server(); }));
  EXPECT_EQ(late.received(), "");
  line->run_queued();
  EXPECT_EQ(count_of(heard(), "FA00007074000;"), 0u);
}

// Descriptors this process may still open, brought down to a few for one test.
class FewDescriptors {
 public:
  FewDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // Fill every free descriptor below a low limit.
    rlimit low = saved_;
    low.rlim_cur = 256;
    ::setrlimit(RLIMIT_NOFILE, &low);
    for (;;) {
      const int fd = ::dup(0);
      if (fd < 0) break;
      filler_.push_back(fd);
    }
  }
  ~FewDescriptors() {
    for (const int fd : filler_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  // Frees one descriptor.
  void free_one() {
    ::close(filler_.back());
    filler_.pop_back();
  }

 private:
  rlimit saved_{};
  std::vector<int> filler_;
};

// A client served, then two connections waiting while every descriptor is taken: the first of
// them is refused. Run from the test's body, not its SetUp, and with no object of a new
// polymorphic type made after it: UBSan's first check of a call on such a type (the test's
// body, gtest's fatal-failure helper) needs a pipe of its own, which it could not open with no
// descriptor left.
class DescriptorsRunOut : public SharingServerTest {
 protected:
  bool run_out() {
    served.emplace(listener.name());
    if (!serve_until([&] { return server->clients() == 1; })) return false;
    // Served once before the descriptors run out: UBSan's first check of a virtual call needs
    // a pipe of its own, which it could not open later.
    served->send("f\n");
    if (!serve_until([&] { return served->received() == "14250000\n"; })) return false;
    // The waiting connections' own ends are opened before the descriptors run out.
    refused.emplace(listener.name());
    later.emplace(listener.name());
    few.emplace();
    wait_for_network(2000ms);
    server->serve_ready();
    return server->clients() == 1 &&
           serve_busy_until([&] { return refused->closed_by_server(); });
  }
  std::optional<Peer> served;
  std::optional<Peer> refused;
  std::optional<Peer> later;
  std::optional<FewDescriptors> few;  // given back first
};

TEST_F(DescriptorsRunOut, AConnectionIsRefusedAndTheListenerRests) {
  ASSERT_TRUE(run_out());
  // Resting: the connection still waiting wakes nothing (no busy loop).
  pollfd wake{server->wake_fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&wake, 1, 50), 0);
  ASSERT_TRUE(server->next_deadline().has_value());
  // The connected client is still served.
  served->send("f\n");
  EXPECT_TRUE(serve_until([&] { return served->received() == "14250000\n14250000\n"; }));
  // After the rest, with a descriptor free again, the next connection is taken.
  few->free_one();
  serial.clock.now += 1000ms;
  EXPECT_TRUE(serve_busy_until([&] { return server->clients() == 2; }));
  EXPECT_FALSE(later->ended);
}

// --- Reads kept fresh while the program waits for a key --------------------------------------

// The menu's key wait, with the radio's dial turning one hertz a millisecond from 14.2 MHz (an
// operator at the front panel): a read's frequency tells how old its answer is.
class KeyWaitTest : public SharingServerTest {
 protected:
  using Clock = std::chrono::steady_clock;
  static constexpr long long dial_start_hz = 14200000;

  void SetUp() override {
    SharingServerTest::SetUp();
    flrig.emplace(*line);
    server->add_listener(flrig_listener, *flrig);
    start = serial.clock.now;
    serial.line->respond = [this](const std::string& text) -> std::string {
      if (text.starts_with("FA") && text.size() == 14) {
        set_hz = std::stoll(text.substr(2, 11));
        return {};
      }
      if (text == "FB;") return "FB00007000000;";
      if (text != "IF;") return {};
      asked_at.push_back(serial.clock.now);
      if (silent) return {};
      status.hz = set_hz ? *set_hz : dial_start_hz + since_start(serial.clock.now).count();
      return if_answer(status);
    };
  }

  std::chrono::milliseconds since_start(Clock::time_point at) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at - start);
  }

  // The key wait until `until` on the server's clock, served as the console serves it: the
  // server's work at each wake, and the clock moved on to the key wait's next deadline.
  void wait_for_key_until(Clock::time_point until) {
    for (int wakes = 0; serial.clock.now < until; ++wakes) {
      ASSERT_LT(wakes, 1000) << "the key wait spins at " << since_start(serial.clock.now).count();
      server->serve_with_line_free();
      auto next = until;
      if (const auto due = server->next_deadline(); due && *due < next) next = *due;
      serial.clock.now = std::max(next, serial.clock.now);
    }
  }

  struct Read {
    std::string answer;
    bool at_once;  // answered from what the server keeps, without waiting for the line
  };
  // A client's request during the key wait.
  Read ask(Peer& peer, const std::string& request) {
    const std::size_t had = peer.received().size();
    const auto answered = [&] {
      return peer.received().size() > had && peer.received().back() == '\n';
    };
    // Only what is known answers while the line is not given to the server.
    serve_busy_until([&] { return answered() || server->requests_waiting() == 1; });
    Read read{"", answered()};
    if (!read.at_once) {
      EXPECT_TRUE(serve_until(answered)) << request;
    }
    read.answer = peer.received().substr(had);
    if (!read.answer.empty()) read.answer.pop_back();
    return read;
  }
  Read ask_now(Peer& peer, const std::string& request) {
    peer.send(request + "\n");
    return ask(peer, request);
  }

  std::size_t asked_since(Clock::time_point from) const {
    return static_cast<std::size_t>(std::count_if(asked_at.begin(), asked_at.end(),
                                                  [from](auto at) { return at >= from; }));
  }

  TcpListener flrig_listener{ListenAddress{"127.0.0.1", 0}};
  std::optional<FlrigHandler> flrig;
  Clock::time_point start;
  std::optional<long long> set_hz;  // the dial stops at a client's set
  std::vector<Clock::time_point> asked_at;  // each "IF;" the radio heard
};

TEST_F(KeyWaitTest, ReadsAtUnevenGapsAreAnsweredAtOnceAndNeverOlderThanHalfASecond) {
  Peer peer(listener.name());
  auto at = serial.clock.now;
  int asked_the_radio = 0;
  for (int i = 0; i < 20; ++i) {
    // A logger's pace, as the bench's: 200 to 387 ms apart.
    at += std::chrono::milliseconds(200 + (i * 67) % 188);
    wait_for_key_until(at);
    const Read read = ask_now(peer, i % 2 == 0 ? "f" : "m");
    if (!read.at_once) ++asked_the_radio;
    if (i % 2 == 0) {
      const long long taken_ms = std::stoll(read.answer) - dial_start_hz;
      const auto age = since_start(serial.clock.now).count() - taken_ms;
      EXPECT_LE(age, 500) << "read " << i;
      EXPECT_GE(age, 0) << "read " << i;
    } else {
      EXPECT_EQ(read.answer, "USB\n2200") << "read " << i;
    }
  }
  // Only the first read waits for an exchange of its own.
  EXPECT_EQ(asked_the_radio, 1);
}

// A kind of read, in rigctld's or flrig's protocol.
struct ReadCase {
  const char* name;
  bool flrig;
  std::string request;
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class KeyWaitReads : public KeyWaitTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(KeyWaitReads, AfterTheFirstEachIsAnsweredAtOnce) {
  const ReadCase& read_case = GetParam();
  Peer peer(read_case.flrig ? flrig_listener.name() : listener.name());
  const std::string bytes = read_case.flrig ? post(read_case.request) : read_case.request + "\n";
  auto at = serial.clock.now;
  for (int i = 0; i < 10; ++i) {
    at += std::chrono::milliseconds(200 + (i * 67) % 188);
    wait_for_key_until(at);
    peer.send(bytes);
    const Read read = ask(peer, read_case.request);
    EXPECT_EQ(read.at_once, i > 0) << "read " << i;
    EXPECT_FALSE(read.answer.empty());
    EXPECT_EQ(read.answer.find("RPRT"), std::string::npos) << read.answer;
    EXPECT_EQ(read.answer.find("fault"), std::string::npos) << read.answer;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KeyWaitReads,
    ::testing::Values(ReadCase{"Frequency", false, "f"}, ReadCase{"Mode", false, "m"},
                      ReadCase{"Vfo", false, "v"}, ReadCase{"Split", false, "s"},
                      ReadCase{"Ptt", false, "t"}, ReadCase{"OtherVfo", false, "i"},
                      ReadCase{"FlrigVfo", true, "rig.get_vfo"},
                      ReadCase{"FlrigMode", true, "rig.get_mode"}),
    tq27::testing::CaseName());

TEST_F(KeyWaitTest, ARefreshedAnswerServesTheNextReadPastTheFirstAnswersAge) {
  Peer peer(listener.name());
  ASSERT_FALSE(ask_now(peer, "f").at_once);
  ASSERT_EQ(asked_at.size(), 1u);
  const auto first_answer = asked_at.front();
  // The key wait wakes for the refresh with time left for its longest exchange (a radio that
  // takes the whole pause) before the answer ages out, so a read never finds it gone.
  ASSERT_TRUE(server->next_deadline().has_value());
  // Half a second, less the status query's pause of 187.5 ms.
  EXPECT_LE(*server->next_deadline() - first_answer, 312500us);
  wait_for_key_until(first_answer + 510ms);
  EXPECT_GE(asked_at.size(), 2u);
  const Read read = ask_now(peer, "f");
  EXPECT_TRUE(read.at_once);
  EXPECT_EQ(std::stoll(read.answer) - dial_start_hz, since_start(asked_at.back()).count());
}

TEST_F(KeyWaitTest, TheRefreshIsATimerThatEndsTheKeyWaitsTurnButNotAPause) {
  Peer peer(listener.name());
  ASSERT_FALSE(ask_now(peer, "f").at_once);
  server->serve_with_line_free();
  const auto due = server->next_deadline();
  ASSERT_TRUE(due.has_value());
  // The key wait's turn (as the terminal runs it), longer than the answer stays fresh: it ends
  // where the answer falls due, and the serve after it asks the radio again.
  loop.run_once(serial.clock.now + 5s);
  EXPECT_EQ(serial.clock.now, *due);
  const std::size_t asked = asked_at.size();
  server->serve_with_line_free();
  EXPECT_EQ(asked_at.size(), asked + 1);
  // In a pause the line is not free: the refresh does not cut its wait.
  ASSERT_TRUE(server->next_deadline().has_value());
  waits.clear();
  server->pause(1s, {});
  EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{1000ms});
  EXPECT_EQ(asked_at.size(), asked + 1);
}

TEST_F(KeyWaitTest, WithoutReadsTheLineRests) {
  Peer idle(listener.name());
  ASSERT_TRUE(serve_until([&] { return server->clients() == 1; }));
  // A client that only asks what needs no radio.
  EXPECT_EQ(ask_now(idle, "\\chk_vfo").answer, "0");
  EXPECT_FALSE(ask_now(idle, "\\dump_state").answer.empty());
  wait_for_key_until(serial.clock.now + 10s);
  EXPECT_TRUE(asked_at.empty());
  EXPECT_FALSE(server->next_deadline().has_value());
}

TEST_F(KeyWaitTest, RefreshesStopAfterTheLastRead) {
  Peer peer(listener.name());
  ask_now(peer, "f");
  const auto last_read = serial.clock.now;
  wait_for_key_until(last_read + 10s);
  EXPECT_GE(asked_since(last_read + 1250ms), 1u);
  EXPECT_EQ(asked_since(last_read + 2500ms), 0u);
  EXPECT_FALSE(server->next_deadline().has_value());
}

TEST_F(KeyWaitTest, QueuedWorkGoesBeforeADueRefreshAndAServeMakesOneExchange) {
  Peer peer(listener.name());
  ask_now(peer, "f");
  // Now two queries are read: the status and VFO B's.
  EXPECT_EQ(ask_now(peer, "i").answer, "7000000");
  serial.clock.now += 260ms;
  // A set queued while a screen's exchange held the line, both refreshes due.
  peer.send("F 7074000\n");
  ASSERT_TRUE(serve_busy_until([&] { return line->work_waiting(); }));
  const std::size_t before = heard().size();
  const auto heard_since = [&] {
    const std::vector<std::string> lines = heard();
    return std::vector<std::string>(lines.begin() + before, lines.end());
  };
  server->serve_with_line_free();
  EXPECT_EQ(heard_since(), (std::vector<std::string>{"FA00007074000;"}));
  // Each serve then asks one of the two again.
  server->serve_with_line_free();
  EXPECT_EQ(heard_since().size(), 2u);
  server->serve_with_line_free();
  std::vector<std::string> refreshed = heard_since();
  refreshed.erase(refreshed.begin());
  ASSERT_EQ(refreshed.size(), 2u);
  EXPECT_EQ(count_of(refreshed, "IF;"), 1u);
  EXPECT_EQ(count_of(refreshed, "FB;"), 1u);
}

TEST_F(KeyWaitTest, AScreensExchangesMakeNoRefreshAtTheirPausesNorBoundaries) {
  Peer peer(listener.name());
  ask_now(peer, "f");
  const std::size_t before = heard().size();
  // A read-out's exchanges for two seconds, the clients served in its pauses.
  {
    RadioLine::Use use = line->open(2);
    for (int channel = 0; channel < 20; ++channel) {
      use.link().send_line("MR00" + std::string(channel < 10 ? "0" : "") +
                           std::to_string(channel) + ";");
      use.link().settle(80);
      use.link().take_answer();
    }
  }
  const std::vector<std::string> lines = heard();
  EXPECT_EQ(std::count(lines.begin() + before, lines.end(), "IF;"), 0);
  EXPECT_GE(serial.clock.now - asked_at.front(), 1000ms);
}

TEST_F(KeyWaitTest, TheReadAfterASetIsNeverTheRefreshedAnswerFromBefore) {
  Peer peer(listener.name());
  ask_now(peer, "f");
  wait_for_key_until(serial.clock.now + 400ms);
  ASSERT_GE(asked_at.size(), 2u);
  peer.send("F 7074000\nf\n");
  EXPECT_TRUE(serve_until([&] { return peer.received().ends_with("RPRT 0\n7074000\n"); }))
      << peer.received();
  const std::vector<std::string> lines = heard();
  const auto set = std::find(lines.begin(), lines.end(), "FA00007074000;");
  ASSERT_NE(set, lines.end());
  EXPECT_EQ(std::count(set, lines.end(), "IF;"), 1);
}

TEST_F(KeyWaitTest, ASilentRadioIsAskedLessAndLessOften) {
  Peer peer(listener.name());
  ask_now(peer, "f");
  silent = true;
  // A client that reads every two seconds keeps its reads wanted; each read asks the silent
  // radio itself and is told the time-out.
  const auto from = serial.clock.now;
  for (int i = 0; i < 10; ++i) {
    wait_for_key_until(from + (i + 1) * 2s);
    EXPECT_EQ(ask_now(peer, "f").answer, "RPRT -5");
  }
  // Ten reads of their own; the refreshes between them rest 1, 2, 4, 8 and 8 seconds.
  EXPECT_LE(asked_since(from), 10u + 7u);
  // The radio answers a read again: its answer is kept fresh at once, rest or none.
  silent = false;
  EXPECT_FALSE(ask_now(peer, "f").at_once);
  wait_for_key_until(serial.clock.now + 510ms);
  EXPECT_TRUE(ask_now(peer, "f").at_once);
}

// --- Clients that only hold a place, or never read ---------------------------------------------

// A protocol whose every line is answered at once with 4000 bytes: a client that never reads
// lets the answers pile up.
class BigAnswers : public ClientProtocol {
 public:
  static constexpr std::size_t answer_size = 4000;
  ClientRequestPtr take_request(std::string& received) override {
    const std::size_t end = received.find('\n');
    if (end == std::string::npos) return nullptr;
    received.erase(0, end + 1);
    return std::make_shared<const TextRequest>("x");
  }
  std::size_t longest_request() const override { return 100; }
  FirstLook first_look(const ClientRequest&) override {
    ++answered;
    return FirstLook{ClientAnswer{std::string(answer_size - 1, 'a') + "\n", false}, {}};
  }
  ClientAnswer answer_with_line(const ClientRequest&, RadioExchange&) override { return {}; }
  ClientAnswer timed_out(const ClientRequest&) override { return {}; }
  std::size_t answered = 0;
};

TEST_F(SharingServerTest, AClientThatNeverReadsIsLetGoPastSixtyFourKibOfAnswersUnsent) {
  TcpListener big_listener{ListenAddress{"127.0.0.1", 0}};
  BigAnswers big;
  server->add_listener(big_listener, big);
  Peer greedy(big_listener.name(), 4096);
  // One read's worth of requests, taken in whole (what is left unread at a close would reset
  // the connection, losing what the system held for the client), asking for far more than the
  // system's buffers hold (tcp_wmem's largest is 4 MiB here).
  const std::string requests(4096, '\n');
  ASSERT_EQ(greedy.send(requests), requests.size());
  wait_for_network(1000ms);
  ASSERT_TRUE(serve_busy_until([&] { return server->clients() == 0 && big.answered > 0; }));
  // Every byte the system took from the server is still there for the client to read; what
  // the server held unsent when it let go is the rest.
  std::size_t delivered = 0;
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!greedy.ended && std::chrono::steady_clock::now() < until) {
    delivered = greedy.received().size();
    ::usleep(1000);
  }
  ASSERT_TRUE(greedy.ended);
  const std::size_t unsent = big.answered * BigAnswers::answer_size - delivered;
  EXPECT_GT(unsent, 65536u);
  EXPECT_LE(unsent, 65536u + BigAnswers::answer_size);
}

TEST_F(SharingServerTest, AClientThatWritesAheadOfItsRequestInHandIsNotReadFurther) {
  Peer pusher(listener.name());
  pusher.send("f\n");
  // A screen holds the line: the read waits, in hand.
  ASSERT_TRUE(serve_busy_until([&] { return server->requests_waiting() == 1; }));
  // Meanwhile it writes as fast as it can, and the server serves the others.
  const std::string chunk(64 * 1024, 'x');
  std::size_t taken = 0;
  const auto until = std::chrono::steady_clock::now() + 500ms;
  while (std::chrono::steady_clock::now() < until) {
    taken += pusher.send(chunk);
    server->serve_ready();
  }
  // Only the system's own buffers took it (at most tcp_rmem's and tcp_wmem's largest, 32 and
  // 4 MiB here); read on, it was hundreds of megabytes.
  EXPECT_LT(taken, 48u * 1024 * 1024);
  // Its read is answered once the line is free, and then its overlong line lets it go.
  EXPECT_TRUE(serve_until([&] { return pusher.closed_by_server(); }));
  EXPECT_TRUE(pusher.received().starts_with("14250000\n")) << pusher.received().substr(0, 40);
}

TEST_F(DescriptorsRunOut, TheListenersRestEndsWhenAClientGoes) {
  ASSERT_TRUE(run_out());
  ASSERT_TRUE(server->next_deadline().has_value());
  // The served client goes, and its descriptor is free: the next connection is taken at once,
  // with no time passed on the server's clock.
  served->close();
  EXPECT_TRUE(serve_busy_until([&] { return server->clients() == 1 && !later->ended; }));
  later->send("f\n");
  EXPECT_TRUE(serve_until([&] { return later->received() == "14250000\n"; }));
}

// A server with both protocols' listeners.
class BothProtocolsTest : public SharingServerTest {
 protected:
  void SetUp() override {
    SharingServerTest::SetUp();
    flrig.emplace(*line);
    server->add_listener(flrig_listener, *flrig);
  }
  // Serves without the line until the server has read what came.
  void take_in() {
    wait_for_network(100ms);
    server->serve_ready();
  }
  TcpListener flrig_listener{ListenAddress{"127.0.0.1", 0}};
  std::optional<FlrigHandler> flrig;
};

// A request begun and left unfinished, in either protocol.
struct UnfinishedCase {
  const char* name;
  bool flrig;
  std::string bytes;
};

class UnfinishedRequest : public BothProtocolsTest,
                          public ::testing::WithParamInterface<UnfinishedCase> {};

TEST_P(UnfinishedRequest, LetsItsClientGoThirtySecondsAfterItsFirstByte) {
  Peer slow(GetParam().flrig ? flrig_listener.name() : listener.name());
  Peer idle(flrig_listener.name());
  ASSERT_TRUE(serve_busy_until([&] { return server->clients() == 2; }));
  const auto first_byte = serial.clock.now;
  // A byte a second, each keeping the connection busy.
  for (std::size_t i = 0; i < 30; ++i) {
    slow.send(GetParam().bytes.substr(i % GetParam().bytes.size(), 1));
    take_in();
    ASSERT_FALSE(slow.closed_by_server()) << i;
    serial.clock.now = first_byte + std::chrono::seconds(i) + 999ms;
    server->serve_ready();
  }
  ASSERT_FALSE(slow.closed_by_server());
  // A pause wakes for it.
  ASSERT_TRUE(server->next_deadline().has_value());
  EXPECT_EQ(*server->next_deadline(), first_byte + 30s);
  serial.clock.now = first_byte + 30s;
  server->serve_ready();
  EXPECT_TRUE(serve_busy_until([&] { return slow.closed_by_server(); }));
  // A connection with nothing begun stays.
  serial.clock.now += 600s;
  server->serve_ready();
  EXPECT_FALSE(idle.closed_by_server());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnfinishedRequest,
    ::testing::Values(UnfinishedCase{"RigctlLine", false, "F 14074000"},
                      UnfinishedCase{"FlrigHead", true, "POST /RPC2 HTTP/1.1\r\nContent-type: "},
                      UnfinishedCase{"FlrigBody", true,
                                     "POST /RPC2 HTTP/1.1\r\nContent-length: 900\r\n\r\n<x"}),
    tq27::testing::CaseName());

TEST_F(BothProtocolsTest, ARequestFinishedInTimeIsAnsweredAndTheNextOneHasItsOwnThirtySeconds) {
  Peer peer(listener.name());
  ASSERT_TRUE(serve_busy_until([&] { return server->clients() == 1; }));
  const auto start = serial.clock.now;
  peer.send("f");
  take_in();
  serial.clock.now = start + 29s;
  peer.send("\nm");
  EXPECT_TRUE(serve_until([&] { return peer.received() == "14250000\n"; }));
  // "m" began at 29 s.
  serial.clock.now = start + 58s;
  server->serve_ready();
  EXPECT_FALSE(peer.closed_by_server());
  serial.clock.now = start + 59s;
  server->serve_ready();
  EXPECT_TRUE(serve_busy_until([&] { return peer.closed_by_server(); }));
}

TEST_F(BothProtocolsTest, AFaultToAClientThatAskedToCloseClosesItsConnection) {
  const auto closing = [](std::string request) {
    return request.insert(request.find("\r\n") + 2, "Connection: close\r\n");
  };
  // Answered from what is known (a fault), and after the wait for the line (the time-out).
  for (const bool waits_for_the_line : {false, true}) {
    Peer peer(flrig_listener.name());
    peer.send(closing(waits_for_the_line ? post("rig.set_vfoA", "<double>7074000</double>")
                                         : post("rig.no_such_method")));
    if (waits_for_the_line) {
      ASSERT_TRUE(serve_busy_until([&] { return server->requests_waiting() == 1; }));
      serial.clock.now += 900ms;  // the server's limit on a request's wait for the line
    }
    EXPECT_TRUE(serve_busy_until([&] { return peer.closed_by_server(); })) << waits_for_the_line;
    EXPECT_NE(peer.received().find("<name>faultString</name>"), std::string::npos)
        << peer.received();
  }
  line->run_queued();
  EXPECT_EQ(count_of(heard(), "FA00007074000;"), 0u);
}

TEST_F(BothProtocolsTest, ABillionLaughsCallIsAFaultAtOnceAndTheOthersAreServed) {
  Peer hostile(flrig_listener.name());
  Peer logger(listener.name());
  hostile.send(testing::billion_laughs_post());
  logger.send("f\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(serve_until([&] {
    return hostile.received().ends_with("</methodResponse>\r\n") &&
           logger.received() == "14250000\n";
  }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_NE(hostile.received().find("declares no document type nor entities"), std::string::npos);
  EXPECT_FALSE(hostile.closed_by_server());
}

TEST_F(BothProtocolsTest, ClientsBeyondTheLimitNeverShutOutAWorkingOne) {
  // A keyer, then the limit's worth of connections that only hold a place: idle ones, and
  // ones whose requests trickle.
  Peer keyer(listener.name());
  keyer.send("T 1\n");
  ASSERT_TRUE(serve_until([&] { return keyer.received() == "RPRT 0\n"; }));
  // The server takes 100 clients at most.
  constexpr std::size_t limit = 100;
  std::vector<std::unique_ptr<Peer>> holders;
  for (std::size_t i = 0; i < limit + 20; ++i) {
    holders.push_back(std::make_unique<Peer>(i % 2 == 0 ? listener.name() : flrig_listener.name()));
    if (i % 4 == 1) holders.back()->send("POST /RPC2 HTTP/1.1\r\n");
    if (i % 4 == 2) holders.back()->send("F 140");
    take_in();
  }
  ASSERT_TRUE(serve_busy_until([&] { return server->clients() == limit; }));
  // A working client of each protocol is served at once.
  Peer logger(listener.name());
  Peer fldigi(flrig_listener.name());
  logger.send("f\n");
  fldigi.send(post("rig.get_vfo"));
  EXPECT_TRUE(serve_until([&] {
    return logger.received() == "14250000\n" &&
           fldigi.received().find("<value>14250000</value>") != std::string::npos;
  })) << logger.received() << fldigi.received();
  EXPECT_LE(server->clients(), limit);
  // The transmitter's owner kept its place, and the radio transmits.
  EXPECT_FALSE(keyer.closed_by_server());
  EXPECT_TRUE(line->transmitting());
}

// How long a read is answered from an answer heard before, without the radio: a screen's
// (the status poll's) for 1 s, a client's own for 500 ms.
struct AnswerAgeCase {
  const char* name;
  bool heard_by_the_poll;
  std::chrono::milliseconds later;
  bool answered_at_once;
};

class AnswerAge : public SharingServerTest, public ::testing::WithParamInterface<AnswerAgeCase> {};

TEST_P(AnswerAge, IsOneSecondForThePollsAndHalfASecondForAClients) {
  Peer peer(listener.name());
  if (GetParam().heard_by_the_poll) {
    RadioLine::Use use = line->open(2);
    use.link().send_line("IF;");
    use.link().settle(150);
    use.link().take_answer();
  } else {
    peer.send("f\n");
    ASSERT_TRUE(serve_until([&] { return peer.received() == "14250000\n"; }));
  }
  ASSERT_EQ(count_of(heard(), "IF;"), 1u);
  serial.clock.now += GetParam().later;
  peer.send("m\n");
  // Without the line: only what is known answers.
  serve_busy_until([&] { return !peer.received().ends_with("14250000\n") ||
                                server->requests_waiting() == 1; });
  EXPECT_EQ(peer.received().ends_with("USB\n2200\n"), GetParam().answered_at_once)
      << peer.received();
  EXPECT_EQ(server->requests_waiting(), GetParam().answered_at_once ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerAge,
    ::testing::Values(AnswerAgeCase{"PollsAfter999Ms", true, 999ms, true},
                      AnswerAgeCase{"PollsAfter1001Ms", true, 1001ms, false},
                      AnswerAgeCase{"ClientsAfter499Ms", false, 499ms, true},
                      AnswerAgeCase{"ClientsAfter501Ms", false, 501ms, false}),
    tq27::testing::CaseName());

// --- The server's deadlines: timers of the program's event loop ------------------------------
// Each ends the wait it falls in (a pause's or a key wait's) at its own time and is acted on
// there, with no serve of the server's own; the clients are watched only while a pause runs.

struct TimerCase {
  const char* name;
  std::string bytes;  // what the client sends
  bool line_free;     // its request is carried out at once (a key wait), else it waits
  std::chrono::milliseconds deadline;  // after the request came in
  std::string client_hears;            // by the deadline's end
  bool client_let_go;
  std::string line_gets;  // after the deadline, at the next free line ("" none)
};

class ServerTimer : public SharingServerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(ServerTimer, EndsAPausesWaitAtItsTimeAndIsActedOnThere) {
  const TimerCase& the = GetParam();
  Peer peer(listener.name());
  peer.send(the.bytes);
  // Read at once: no serve waits until the request is in.
  const auto came = serial.clock.now;
  ASSERT_TRUE(serve([&] { return server->next_deadline().has_value(); }, the.line_free));
  EXPECT_EQ(*server->next_deadline() - came, the.deadline);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      *server->next_deadline() - serial.clock.now);
  const std::string before = peer.received();
  waits.clear();
  server->pause(the.deadline + 5s, {});
  // One wait ends exactly at the deadline; none went past it.
  std::chrono::milliseconds passed{0};
  for (const auto wait : waits) {
    if (passed >= left) break;
    passed += wait;
  }
  EXPECT_EQ(passed, left);
  EXPECT_EQ(peer.received().substr(before.size()), the.client_hears);
  EXPECT_EQ(peer.closed_by_server(), the.client_let_go);
  EXPECT_FALSE(server->next_deadline().has_value());
  const std::size_t heard_before = heard().size();
  server->serve_with_line_free();
  const std::vector<std::string> all = heard();
  const std::vector<std::string> after(all.begin() + static_cast<long>(heard_before), all.end());
  EXPECT_EQ(after, the.line_gets.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{the.line_gets});
}

INSTANTIATE_TEST_SUITE_P(
    Deadlines, ServerTimer,
    ::testing::Values(
        TimerCase{"AWaitingRequestsTimeOut", "F 7074000\n", false, 900ms, "RPRT -5\n", false, ""},
        TimerCase{"AnUnfinishedRequestsLimit", "F 70740", false, 30s, "", true, ""},
        TimerCase{"AKeyedClientsIdleRelease", "T 1\n", true, 30s, "", false, "RX;"}),
    tq27::testing::CaseName());

TEST_F(SharingServerTest, ATimerFiresInAKeyWaitsTurnWithoutAServe) {
  Peer peer(listener.name());
  peer.send("F 7074000\n");
  ASSERT_TRUE(serve_busy_until([&] { return line->work_waiting(); }));
  // The key wait's turn (the terminal's read_input runs it so), as long as the key wait's own
  // limit: it ends at the request's time-out, which is answered in it.
  const auto start = serial.clock.now;
  loop.run_once(start + 5s);
  EXPECT_EQ(serial.clock.now - start, 900ms);
  EXPECT_EQ(peer.received(), "RPRT -5\n");
}

TEST_F(SharingServerTest, TheClientsAreWatchedOnlyWhileAPauseRuns) {
  Peer peer(listener.name());
  ASSERT_TRUE(serve_busy_until([&] { return server->clients() == 1; }));
  peer.send("f\n");
  pollfd wake{server->wake_fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&wake, 1, 2000), 1);
  // A turn outside a pause does not read the client: the key wait's serve does, after it.
  loop.run_once(serial.clock.now + 10ms);
  EXPECT_FALSE(line->work_waiting());
  server->pause(10ms, {});
  EXPECT_TRUE(line->work_waiting()) << "read in the pause, queued for the free line";
}

}  // namespace
}  // namespace tq27
