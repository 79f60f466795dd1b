// rigctld's requests through the server's handler on a real RadioLine, where the protocol's own
// tests (tests/rigctl) use a fake RadioAccess: what the handler adds is where each answer comes
// from. A table of request lines against a radio whose status the line has just heard, with the
// exact answer bytes and the command lines that reached the radio: reads from the poll send
// nothing, a read the poll cannot answer makes its own exchange, sets go out as they are.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client_requests.h"
#include "link/radio_line.h"
#include "sharing/rigctl_handler.h"
#include "support/case_names.h"
#include "support/fake_serial_port.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

const std::string status_vfo_a = if_answer(rit_on_channel_05);

// The handler on a held line open at the menu, to a radio that answers as `respond` does;
// byte_time: how long each byte takes on the line (zero: none).
struct HandlerOnALine {
  HandlerOnALine(std::function<std::string(const std::string&)> respond,
                 std::chrono::microseconds byte_time = {})
      : line(configured(serial, std::move(respond), byte_time)), handler(line), use(opened(line)) {}

  static LinkHooks configured(testing::FakeSerial& serial,
                              std::function<std::string(const std::string&)> respond,
                              std::chrono::microseconds byte_time) {
    serial.line->respond = std::move(respond);
    serial.line->byte_time = byte_time;
    return serial.hooks();
  }
  static RadioLine::Use opened(RadioLine& line) {
    line.choose_port("COM1");
    line.hold();
    return line.open(2);
  }

  testing::FakeSerial serial;
  RadioLine line;
  RigctlHandler handler;
  RadioLine::Use use;
};

struct AnswerCase {
  const char* name;
  const char* request;
  const char* answer;
  std::vector<std::string> sent;  // command lines the radio heard after the poll
};

class RigctlAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RigctlAnswers, AreRigctldsBytesAndTheRadiosOwnCommands) {
  HandlerOnALine on_line([](const std::string& text) -> std::string {
    if (text == "IF;") return status_vfo_a;
    if (text == "FB;") return "FB00007050000;";
    return {};
  });
  testing::FakeSerial& serial = on_line.serial;
  RigctlHandler& handler = on_line.handler;
  RadioLine::Use& use = on_line.use;
  // The status display's poll, just heard.
  use.link().send_line("IF;");
  use.link().settle(150);
  use.link().take_answer();
  const std::size_t heard_before = serial.line->heard.size();

  const ClientRequestPtr request = request_of(handler, GetParam().request);
  std::optional<ClientAnswer> reply = handler.first_look(*request).answer;
  if (!reply) reply = handler.answer_with_line(*request, use.link());
  EXPECT_EQ(reply->bytes, GetParam().answer);
  const std::vector<std::string> sent(serial.line->heard.begin() + heard_before,
                                      serial.line->heard.end());
  EXPECT_EQ(sent, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RigctlAnswers,
    ::testing::Values(
        AnswerCase{"FrequencyFromThePoll", "f", "14250000\n", {}},
        AnswerCase{"ExtendedFrequency", "+\\get_freq", "get_freq:\nFrequency: 14250000\nRPRT 0\n",
                   {}},
        AnswerCase{"SemicolonSeparated", ";f", "get_freq:;Frequency: 14250000;RPRT 0\n", {}},
        AnswerCase{"SetFrequencyOnVfoA", "F 7074000.000000", "RPRT 0\n", {"FA00007074000;"}},
        AnswerCase{"ExtendedSet", "+F 7074000", "set_freq: 7074000\nRPRT 0\n",
                   {"FA00007074000;"}},
        AnswerCase{"BelowTheRadiosRange", "F 50000", "RPRT -1\n", {}},
        AnswerCase{"NotANumber", "F 7e", "RPRT -1\n", {}},
        AnswerCase{"MissingArgument", "F", "RPRT -1\n", {}},
        AnswerCase{"Mode", "m", "USB\n2200\n", {}},
        AnswerCase{"SetMode", "M LSB 0", "RPRT 0\n", {"MD1;"}},
        AnswerCase{"ModeTheRadioLacks", "M PKTUSB 0", "RPRT -11\n", {}},
        AnswerCase{"NoSuchMode", "M XYZ 0", "RPRT -1\n", {}},
        AnswerCase{"Vfo", "v", "VFOA\n", {}},
        AnswerCase{"SetVfoB", "V VFOB", "RPRT 0\n", {"FN1;"}},
        AnswerCase{"SetMemory", "V MEM", "RPRT 0\n", {"FN2;"}},
        AnswerCase{"Split", "s", "0\nVFOA\n", {}},
        AnswerCase{"SetSplit", "S 1 VFOB", "RPRT 0\n", {"SP1;"}},
        AnswerCase{"SplitFrequencyIsVfoB", "i", "7050000\n", {"FB;"}},
        AnswerCase{"Ptt", "t", "0\n", {}},
        AnswerCase{"Transmit", "T 1", "RPRT 0\n", {"TX;"}},
        AnswerCase{"Receive", "T 0", "RPRT 0\n", {"RX;"}},
        AnswerCase{"Rit", "j", "520\n", {}},
        AnswerCase{"SetRitIsNotAvailable", "J 100", "RPRT -11\n", {}},
        AnswerCase{"UnknownCommand", "\\bogus", "RPRT -1\n", {}},
        AnswerCase{"ChkVfo", "\\chk_vfo", "0\n", {}},
        AnswerCase{"PowerStatus", "\\get_powerstat", "1\n", {}},
        // As rigctld -m 2002 answers them on the same radio.
        AnswerCase{"SeparatorThenPlus", ";+f", "get_freq:;Frequency: 14250000;RPRT 0\n", {}},
        AnswerCase{"SetFrequencyDropsTheFraction", "F 14074000.5", "RPRT 0\n",
                   {"FA00014074000;"}},
        AnswerCase{"SubIsVfoB", "V Sub", "RPRT 0\n", {"FN1;"}},
        AnswerCase{"SplitOnSub", "S 1 Sub", "RPRT 0\n", {"SP1;"}},
        AnswerCase{"NoSuchLevel", "l FOO", "RPRT -1\n", {}},
        AnswerCase{"Transceive", "a", "RPRT -18\n", {}},
        AnswerCase{"VfoList", "\\get_vfo_list", "VFOA VFOB MEM \n", {}},
        AnswerCase{"ChkVfoByItsByte", "\xf0", "0\n", {}},
        AnswerCase{"VfoInfoSubByItsByte", "\xf3 Sub", "7050000\nUSB\n2200\n0\n0\n", {"FB;"}}),
    tq27::testing::CaseName());

TEST(RigctlAnswersElsewhere, AReadWithoutARecentPollNeedsTheLine) {
  RadioLine line;
  RigctlHandler handler(line);
  for (const char* request : {"f", "F 7074000"}) {
    const FirstLook look = handler.first_look(*request_of(handler, request));
    EXPECT_FALSE(look.answer.has_value()) << request;
    EXPECT_FALSE(look.planned.has_value()) << request;
  }
  EXPECT_EQ(handler.timed_out(*request_of(handler, "f")).bytes, "RPRT -5\n");
  EXPECT_EQ(handler.timed_out(*request_of(handler, "+f")).bytes, "get_freq:\nRPRT -5\n");
}

TEST(RigctlAnswersElsewhere, AReceiverRefusesTransmitAndSplit) {
  RadioLine line;
  RigctlHandler handler(line);
  handler.set_model(RadioModel::r5000);
  for (const char* request : {"T 1", "S 1 VFOB", "I 7074000"}) {
    const FirstLook look = handler.first_look(*request_of(handler, request));
    ASSERT_TRUE(look.answer.has_value()) << request;
    EXPECT_EQ(look.answer->bytes, "RPRT -11\n") << request;
  }
  const FirstLook dump_state = handler.first_look(*request_of(handler, "\\dump_state"));
  ASSERT_TRUE(dump_state.answer.has_value());
  EXPECT_NE(dump_state.answer->bytes.find("\n2015\n"), std::string::npos);
}

// A client's own exchange at the menu, at 4800 baud: it ends when the radio's answer is whole,
// and a radio that does not answer costs the poll's pause and the late start's wait.
struct OwnExchangeCase {
  const char* name;
  bool radio_answers;
  const char* answer;
  std::chrono::microseconds took;
};

class RigctlOwnExchange : public ::testing::TestWithParam<OwnExchangeCase> {};

TEST_P(RigctlOwnExchange, EndsWhenTheAnswerIsWhole) {
  const bool answers = GetParam().radio_answers;
  HandlerOnALine on_line(
      [answers](const std::string& text) -> std::string {
        return answers && text == "IF;" ? status_vfo_a : "";
      },
      std::chrono::microseconds(2290));
  const auto before = on_line.serial.clock.slept;
  EXPECT_EQ(on_line.handler.answer_with_line(*request_of(on_line.handler, "f"), on_line.use.link())
                .bytes,
            GetParam().answer);
  EXPECT_EQ(on_line.serial.clock.slept - before, GetParam().took);
  EXPECT_EQ(on_line.serial.line->heard, std::vector<std::string>{"IF;"});
}

INSTANTIATE_TEST_SUITE_P(
    Radio, RigctlOwnExchange,
    ::testing::Values(
        // "IF;" and byte 13 leave in 9.2 ms; the simulated radio answers at once.
        OwnExchangeCase{"Answers", true, "14250000\n", std::chrono::milliseconds(10)},
        OwnExchangeCase{"Silent", false, "RPRT -5\n",
                        std::chrono::microseconds(187500 + 300000)}),
    tq27::testing::CaseName());

}  // namespace
}  // namespace tq27
