// flrig's protocol on the radio's line: what is answered from the poll just heard, what needs
// the radio's own exchange, and what reaches the radio.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client_requests.h"
#include "flrig_post.h"
#include "polled_line.h"
#include "sharing/flrig_handler.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

struct FlrigCase {
  const char* name;
  std::string request;
  bool from_the_poll;            // answered without the line
  std::string value;             // in the answer
  std::vector<std::string> sent;  // what the radio heard after the poll
};

class FlrigAnswers : public ::testing::TestWithParam<FlrigCase> {};

TEST_P(FlrigAnswers, FromThePollOrWithTheRadiosOwnCommands) {
  PolledLine polled([](const std::string& text) -> std::string {
    if (text == "IF;") return "IF00014250000     +000000 0002000    ;";
    if (text == "FB;") return "FB00007050000;";
    return {};
  });
  FlrigHandler handler(polled.line);

  const FlrigCase& c = GetParam();
  const ClientRequestPtr request = request_of(handler, c.request);
  std::optional<ClientAnswer> reply = handler.first_look(*request).answer;
  EXPECT_EQ(reply.has_value(), c.from_the_poll);
  if (!reply) reply = handler.answer_with_line(*request, polled.use.link());
  EXPECT_TRUE(reply->bytes.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_NE(reply->bytes.find(c.value), std::string::npos) << reply->bytes;
  EXPECT_FALSE(reply->close_client);
  EXPECT_EQ(polled.sent(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlrigAnswers,
    ::testing::Values(
        FlrigCase{"FrequencyFromThePoll", post("rig.get_vfo"), true, "<value>14250000</value>",
                  {}},
        FlrigCase{"ModeFromThePoll", post("rig.get_mode"), true, "<value>USB</value>", {}},
        FlrigCase{"VfoBAsksTheRadio", post("rig.get_vfoB"), false, "<value>7050000</value>",
                  {"FB;"}},
        FlrigCase{"SetIsTheRadiosCommand", post("rig.set_vfoA", "<double>7074000</double>"),
                  false, "<value></value>", {"FA00007074000;"}},
        FlrigCase{"FaultSendsNothing", post("rig.set_vfoA", "<double>50000</double>"), true,
                  "100 kHz to 30 MHz", {}},
        FlrigCase{"UnknownMethod", post("rig.no_such_method"), true, "unknown method name", {}},
        FlrigCase{"LevelTheRadioLacks", post("rig.get_rfgain"), true, "<i4>250</i4>", {}},
        FlrigCase{"LevelSetSendsNothing", post("rig.set_power", "<i4>50</i4>"), true,
                  "<value></value>", {}},
        // Hamlib's split from VFO A: VFO B's mode as rigctld's X sets it.
        FlrigCase{"ModeOfVfoBGoesOverAndBack", post("rig.set_modeB", "USB"), false,
                  "<i4>1</i4>", {"FN1;", "MD2;", "FN0;"}},
        FlrigCase{"ModeOfVfoBNeverSeen", post("rig.get_modeB"), true, "has not been seen yet",
                  {}}),
    testing::CaseName());

// VFO B's mode, once tq27 set it, is read from what the line knows: nothing goes over to VFO B,
// and the status the radio gives on VFO A does not stand for it.
TEST(FlrigModeOfVfoB, IsTheModeLastSetThere) {
  PolledLine polled([](const std::string& text) -> std::string {
    if (text == "IF;") return "IF00014250000     +000000 0003000    ;";  // CW on VFO A
    return {};
  });
  FlrigHandler handler(polled.line);
  handler.answer_with_line(*request_of(handler, post("rig.set_modeB", "LSB")), polled.use.link());
  ASSERT_EQ(polled.sent(), (std::vector<std::string>{"FN1;", "MD1;", "FN0;"}));
  for (const char* method : {"rig.get_modeB", "rig.get_modeA"}) {
    const ClientRequestPtr request = request_of(handler, post(method));
    std::optional<ClientAnswer> reply = handler.first_look(*request).answer;
    if (!reply) reply = handler.answer_with_line(*request, polled.use.link());
    EXPECT_NE(reply->bytes.find(method == std::string("rig.get_modeB") ? "<value>LSB</value>"
                                                                        : "<value>CW</value>"),
              std::string::npos)
        << method << ": " << reply->bytes;
  }
  // VFO A's mode needed the status again (the sets made the poll's old); no FN to read either.
  EXPECT_EQ(polled.sent(), (std::vector<std::string>{"FN1;", "MD1;", "FN0;", "IF;"}));
}

TEST(FlrigTimedOut, IsAFaultThatKeepsTheClient) {
  RadioLine line;
  FlrigHandler handler(line);
  const ClientAnswer reply = handler.timed_out(*request_of(handler, post("rig.get_vfoB")));
  EXPECT_NE(reply.bytes.find("rig.get_vfoB: the radio does not answer"), std::string::npos);
  EXPECT_FALSE(reply.close_client);
}

// How the server's bytes of one client are cut: each whole request alone, the rest kept; bytes
// that can be no request taken whole as their HTTP error, answered at once, the client closed.
TEST(FlrigRequests, AreCutWholeAndARefusalClosesItsClient) {
  PolledLine polled([](const std::string& text) -> std::string {
    return text == "IF;" ? "IF00014250000     +000000 0002000    ;" : "";
  });
  FlrigHandler handler(polled.line);
  const std::string first = post("rig.get_vfo");
  const std::string second = post("rig.get_mode");
  std::string received = first + second.substr(0, 20);
  const ClientRequestPtr taken = handler.take_request(received);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->length(), first.size());
  // The request read is the first: its answer is the frequency the poll heard.
  const std::optional<ClientAnswer> reply = handler.first_look(*taken).answer;
  ASSERT_TRUE(reply.has_value());
  EXPECT_NE(reply->bytes.find("<value>14250000</value>"), std::string::npos) << reply->bytes;
  EXPECT_EQ(received, second.substr(0, 20));
  EXPECT_EQ(handler.take_request(received), nullptr);
  EXPECT_EQ(received, second.substr(0, 20));

  received = "GET / HTTP/1.1\r\nHost: x\r\n\r\n" + first;
  const ClientRequestPtr refused = handler.take_request(received);
  ASSERT_NE(refused, nullptr);
  EXPECT_TRUE(received.empty());
  EXPECT_FALSE(handler.plan_sets(*refused).has_value());
  for (const ClientAnswer& answer :
       {*handler.first_look(*refused).answer, handler.timed_out(*refused)}) {
    EXPECT_TRUE(answer.bytes.starts_with("HTTP/1.1 4")) << answer.bytes;
    EXPECT_TRUE(answer.close_client);
  }
}

}  // namespace
}  // namespace tq27
