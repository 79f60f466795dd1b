// The sharing's picture of the line is the line's: on a radio at 4800 baud that answers in the
// order it was asked (OrderedRadio), a late answer never becomes a later request's answer, a
// burst of requests on one connection keeps every answer with its own request, and a set is
// answered only once its bytes have reached the radio. Both protocols, at the main menu's key
// wait, with the server's and the line's time fake.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "flrig_post.h"
#include "ordered_radio.h"
#include "support/case_names.h"
#include "support/peer.h"

namespace tq27 {
namespace {

using testing::Peer;

using namespace std::chrono_literals;

// A protocol's requests and what its answers say.
struct Protocol {
  bool flrig;

  std::string set(long long hz) const {
    return flrig ? post("rig.set_frequency", "<double>" + std::to_string(hz) + "</double>")
                 : "F " + std::to_string(hz) + "\n";
  }
  std::string read() const { return flrig ? post("rig.get_vfo") : std::string("f\n"); }
  std::string select(char vfo) const {
    return flrig ? post("rig.set_AB", std::string(1, vfo))
                 : std::string("V VFO") + vfo + "\n";
  }
  // The length of the first whole answer in `got`; 0 while none is whole.
  static std::size_t whole_length(const std::string& got, bool flrig) {
    if (!flrig) {
      const std::size_t end = got.find('\n');
      return end == std::string::npos ? 0 : end + 1;
    }
    const std::size_t head_end = got.find("\r\n\r\n");
    const std::size_t length_at = got.find("Content-length: ");
    if (head_end == std::string::npos || length_at == std::string::npos) return 0;
    const std::size_t length = std::stoul(got.substr(length_at + 16));
    const std::size_t whole = head_end + 4 + length;
    return got.size() >= whole ? whole : 0;
  }
  // What one answer says: "done" for a set's, the frequency for a read's, "time-out" when the
  // radio did not answer in time, else the answer itself.
  std::string meaning(const std::string& answer) const {
    if (!flrig) {
      std::string line = answer.substr(0, answer.size() - 1);
      if (line == "RPRT 0") return "done";
      if (line == "RPRT -5") return "time-out";
      return line;
    }
    if (answer.find("does not answer") != std::string::npos) return "time-out";
    const std::size_t value = answer.find("<value>");
    if (value == std::string::npos) return answer;
    const std::size_t end = answer.find("</value>", value);
    std::string text = answer.substr(value + 7, end - value - 7);
    return text.empty() || text == "<i4>1</i4>" ? "done" : text;
  }
};

struct ProtocolCase {
  const char* name;
  Protocol protocol;
};

const std::vector<ProtocolCase> both_protocols = {{"Rigctl", {false}}, {"Flrig", {true}}};

class LineInStep : public ::testing::Test, public OrderedRadioServer {
 protected:
  explicit LineInStep(Protocol protocol)
      : protocol_(protocol),
        peer_((protocol.flrig ? flrig_listener : rigctl_listener).name()) {}

  // Sends `requests` (all at once) and serves until `count` answers came; their meanings.
  std::vector<std::string> ask(const std::string& requests, std::size_t count) {
    std::size_t sent = 0;
    std::vector<std::string> meanings;
    const bool done = serve_until([&] {
      sent += peer_.send(requests.substr(sent));
      take_answers(meanings);
      return meanings.size() >= count;
    });
    EXPECT_TRUE(done) << meanings.size() << " of " << count << " answers";
    return meanings;
  }
  std::string ask_one(const std::string& request) {
    const std::vector<std::string> meanings = ask(request, 1);
    return meanings.empty() ? "none" : meanings.front();
  }
  // The answers whole so far, each as its meaning.
  void take_answers(std::vector<std::string>& meanings) {
    peer_.received();
    for (;;) {
      const std::string& got = peer_.received();
      const std::size_t length = Protocol::whole_length(got.substr(taken_), protocol_.flrig);
      if (length == 0) return;
      meanings.push_back(protocol_.meaning(got.substr(taken_, length)));
      taken_ += length;
    }
  }

  Protocol protocol_;
  Peer peer_;
  std::size_t taken_ = 0;
};

// --- One late answer -------------------------------------------------------------------------

struct LateCase {
  const char* name;
  Protocol protocol;
  // Between a read's answer and the next set: long enough for the late answer to come while
  // the line is idle, or none, so that it comes in the middle of the next read's exchange.
  std::chrono::milliseconds gap;
};

class OneLateAnswer : public LineInStep, public ::testing::WithParamInterface<LateCase> {
 protected:
  OneLateAnswer() : LineInStep(GetParam().protocol) {}
};

// The radio answers the first status query 600 ms late, past the exchange's wait, and then
// promptly again; a client sets and reads back, over and over. Every read gives what the radio
// said after the set before it, or the time-out; none gives an earlier exchange's answer.
TEST_P(OneLateAnswer, NeverBecomesALaterReadsAnswer) {
  radio.late_query = 1;
  radio.late = 600ms;
  EXPECT_EQ(ask_one(protocol_.read()), "time-out");
  std::vector<std::string> reads;
  for (long long round = 1; round <= 10; ++round) {
    serial.clock.now += GetParam().gap;
    const long long hz = 7'000'000 + round * 1000;
    ASSERT_EQ(ask_one(protocol_.set(hz)), "done") << round;
    const std::string read = ask_one(protocol_.read());
    EXPECT_TRUE(read == std::to_string(hz) || read == "time-out")
        << "round " << round << " read " << read;
    reads.push_back(read);
  }
  // In step again at once: the late answer cost its own exchange and nothing after it.
  for (std::size_t i = 1; i < reads.size(); ++i) {
    EXPECT_EQ(reads[i], std::to_string(7'000'000 + static_cast<long long>(i + 1) * 1000));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneLateAnswer,
    ::testing::Values(LateCase{"RigctlLineIdle", {false}, 1000ms},
                      LateCase{"RigctlInTheNextExchange", {false}, 0ms},
                      LateCase{"FlrigLineIdle", {true}, 1000ms},
                      LateCase{"FlrigInTheNextExchange", {true}, 0ms}),
    testing::CaseName());

// --- A burst on one connection ---------------------------------------------------------------

class ProtocolLineInStep : public LineInStep,
                           public ::testing::WithParamInterface<ProtocolCase> {
 protected:
  ProtocolLineInStep() : LineInStep(GetParam().protocol) {}
};

// Twenty-one sets and a read written at once (0.7 s of line time), then requests that switch
// VFOs: each answer is its own request's, and each set reaches the VFO it was meant for.
TEST_P(ProtocolLineInStep, APipelinedBurstKeepsEveryAnswerWithItsRequest) {
  std::string burst;
  for (int i = 0; i < 20; ++i) burst += protocol_.set(14'074'000);
  burst += protocol_.set(14'250'000) + protocol_.read();
  std::vector<std::string> expected(21, "done");
  expected.push_back("14250000");
  EXPECT_EQ(ask(burst, 22), expected);

  const std::string after = protocol_.select('B') + protocol_.set(7'074'000) + protocol_.read() +
                            protocol_.select('A') + protocol_.read();
  EXPECT_EQ(ask(after, 5),
            (std::vector<std::string>{"done", "done", "7074000", "done", "14250000"}));
  EXPECT_EQ(radio.vfo_a, 14'250'000);
  EXPECT_EQ(radio.vfo_b, 7'074'000);
}

// --- Sets paced to the line ------------------------------------------------------------------

// Four hundred sets written at once (13.8 s of line time): none is answered before the radio
// has heard it whole, and a read right after the last one is answered by the radio in time.
TEST_P(ProtocolLineInStep, ASetIsAnsweredOnlyOnceTheRadioHasHeardIt) {
  std::string burst;
  for (int i = 0; i < 400; ++i) burst += protocol_.set(14'074'000 + (i % 2) * 1000);
  std::size_t sent = 0;
  std::vector<std::string> meanings;
  std::size_t most_ahead = 0;  // answers beyond the sets heard, at worst
  ASSERT_TRUE(serve_until([&] {
    sent += peer_.send(burst.substr(sent));
    take_answers(meanings);
    std::size_t heard = 0;
    for (const std::string& text : serial.line->heard) heard += text.starts_with("FA0") ? 1 : 0;
    if (meanings.size() > heard) most_ahead = std::max(most_ahead, meanings.size() - heard);
    return meanings.size() >= 400;
  })) << meanings.size();
  EXPECT_EQ(most_ahead, 0u);
  // 400 lines of 15 characters, of 11 bits each at 4800 baud, cannot have gone out sooner.
  EXPECT_GE(serial.clock.now - serial.line->opened_at, 13'750ms);
  EXPECT_EQ(ask_one(protocol_.read()), "14075000");
}

INSTANTIATE_TEST_SUITE_P(Protocols, ProtocolLineInStep, ::testing::ValuesIn(both_protocols),
                         testing::CaseName());

}  // namespace
}  // namespace tq27
