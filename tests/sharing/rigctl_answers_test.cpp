// Hamlib's rigctld protocol on the radio's answers: a table of request lines against a radio
// whose status the line has just heard, with the exact answer bytes and what went to the radio.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "polled_line.h"
#include "sharing/rigctl_handler.h"

namespace tq27 {
namespace {

const std::string status_vfo_a = "IF00014250000     +052010 0502000    ;";

struct AnswerCase {
  const char* name;
  const char* request;
  const char* answer;
  std::vector<std::string> sent;  // command lines the radio heard after the poll
};

class RigctlAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RigctlAnswers, AreRigctldsBytesAndTheRadiosOwnCommands) {
  PolledLine polled([](const std::string& text) -> std::string {
    if (text == "IF;") return status_vfo_a;
    if (text == "FB;") return "FB00007050000;";
    return {};
  });
  RigctlHandler handler;
  handler.use_line(&polled.line);

  std::optional<Reply> reply = handler.answer_now(GetParam().request, polled.line);
  if (!reply) reply = handler.answer_with_line(GetParam().request, polled.use.link());
  EXPECT_EQ(reply->bytes, GetParam().answer);
  EXPECT_EQ(polled.sent(), GetParam().sent);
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
        AnswerCase{"PowerStatus", "\\get_powerstat", "1\n", {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RigctlAnswersElsewhere, AReadWithoutARecentPollNeedsTheLine) {
  RadioLine line;
  RigctlHandler handler;
  EXPECT_FALSE(handler.answer_now("f", line).has_value());
  EXPECT_FALSE(handler.answer_now("F 7074000", line).has_value());
  EXPECT_EQ(handler.timed_out("f").bytes, "RPRT -5\n");
  EXPECT_EQ(handler.timed_out("+f").bytes, "get_freq:\nRPRT -5\n");
}

TEST(RigctlAnswersElsewhere, AReceiverRefusesTransmitAndSplit) {
  RadioLine line;
  RigctlHandler handler;
  handler.set_receiver_only(true);
  for (const char* request : {"T 1", "S 1 VFOB", "I 7074000"}) {
    ASSERT_TRUE(handler.answer_now(request, line).has_value()) << request;
    EXPECT_EQ(handler.answer_now(request, line)->bytes, "RPRT -11\n") << request;
  }
  EXPECT_NE(handler.answer_now("\\dump_state", line)->bytes.find("\n2015\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tq27
