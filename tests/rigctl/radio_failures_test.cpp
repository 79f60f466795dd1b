// A radio that does not answer, answers garbage, or is out of reach for now (the server's
// access that answers from the status display's latest poll).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_radio_access.h"
#include "rigctl/request_line.h"
#include "support/case_names.h"

namespace tq27::rigctl {
namespace {

using Failure = FakeRadioAccess::Failure;

std::string answer(const std::string& line, FakeRadioAccess& radio) {
  return answer_line(line, radio);
}

struct SilentCase {
  const char* name;
  std::string line;
  std::string answer;
};

class SilentRadio : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentRadio, AnswersTimeOutAndSendsNothing) {
  FakeRadioAccess radio;
  radio.reads_fail = Failure::silent;
  EXPECT_EQ(answer(GetParam().line, radio), GetParam().answer);
  EXPECT_TRUE(radio.sent.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SilentRadio,
    ::testing::Values(SilentCase{"GetFreq", "f", "RPRT -5\n"},
                      SilentCase{"GetFreqPlus", "+f", "get_freq:\nRPRT -5\n"},
                      SilentCase{"GetModeSemicolon", ";m", "get_mode:;RPRT -5\n"},
                      SilentCase{"SetFreq", "F 7074000", "RPRT -5\n"},
                      SilentCase{"SetSplitFreqPlus", "+I 7076000",
                                 "set_split_freq: 7076000\nRPRT -5\n"},
                      SilentCase{"GetPtt", "t", "RPRT -5\n"},
                      SilentCase{"VfoInfo", "\\get_vfo_info VFOB", "RPRT -5\n"}),
    tq27::testing::CaseName());

TEST(SilentRadio, ASendThatCannotGoOutIsATimeOut) {
  FakeRadioAccess radio;
  radio.sends_fail = Failure::silent;
  EXPECT_EQ(answer("T 1", radio), "RPRT -5\n");
  EXPECT_EQ(answer("+M LSB 0", radio), "set_mode: LSB 0\nRPRT -5\n");
}

TEST(SilentRadio, TheOtherVfoSilentAfterTheStatus) {
  struct StatusOnly : FakeRadioAccess {
    std::string vfo_answer(Vfo) override { throw RadioNotAnswering(); }
  } radio;
  EXPECT_EQ(answer("i", radio), "RPRT -5\n");
  EXPECT_EQ(radio.asked, std::vector<std::string>{"IF;"});
}

TEST(GarbledAnswer, IsAProtocolError) {
  FakeRadioAccess radio;
  radio.status = "?;";
  EXPECT_EQ(answer("f", radio), "RPRT -8\n");
  EXPECT_EQ(answer("+v", radio), "get_vfo:\nRPRT -8\n");
  EXPECT_EQ(answer("F 7074000", radio), "RPRT -8\n");
  EXPECT_TRUE(radio.sent.empty());

  FakeRadioAccess late;
  late.vfo_b = "FB00007050000;FB";
  EXPECT_EQ(answer("i", late), "RPRT -8\n");
}

// The server first tries a request against an access that knows only the latest poll; it
// throws NeedsLine for anything else, and the request is run again when the line is free.
TEST(NeedsLine, AReadThatNeedsTheLinePassesThrough) {
  FakeRadioAccess cached;
  cached.reads_fail = Failure::needs_line;
  EXPECT_THROW(answer("f", cached), NeedsLine);
  EXPECT_THROW(answer("F 7074000", cached), NeedsLine);
  EXPECT_TRUE(cached.sent.empty());
}

TEST(NeedsLine, ASetIsCarriedOutWhenRunAgainOnTheLine) {
  FakeRadioAccess cached;
  cached.sends_fail = Failure::needs_line;
  EXPECT_THROW(answer_line("+F 7074000", cached), NeedsLine);
  EXPECT_EQ(cached.asked, std::vector<std::string>{"IF;"});
  EXPECT_TRUE(cached.sent.empty());

  FakeRadioAccess line;
  EXPECT_EQ(answer_line("+F 7074000", line), "set_freq: 7074000\nRPRT 0\n");
  EXPECT_EQ(line.sent, std::vector<std::string>{"FA00007074000;"});
}

// What never needs the radio is answered at once, whatever the access.
struct LineCase {
  const char* name;
  const char* line;
};

class NeedsNoLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(NeedsNoLine, AnswersAsOnTheLine) {
  FakeRadioAccess cached;
  cached.reads_fail = Failure::needs_line;
  cached.sends_fail = Failure::needs_line;
  FakeRadioAccess line;
  EXPECT_EQ(answer(GetParam().line, cached), answer(GetParam().line, line));
  EXPECT_TRUE(line.asked.empty());
  EXPECT_TRUE(line.sent.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, NeedsNoLine,
    ::testing::Values(LineCase{"CheckVfo", "\\chk_vfo"}, LineCase{"DumpState", "\\dump_state"},
                      LineCase{"DumpStatePlus", "+\\dump_state"},
                      LineCase{"DumpCaps", "\\dump_caps"},
                      LineCase{"PowerStatus", "\\get_powerstat"},
                      LineCase{"LockMode", "\\get_lock_mode"},
                      LineCase{"CurrentVfo", "V currVFO"}, LineCase{"ModeList", "M ?"},
                      LineCase{"OutOfRange", "F 1"}, LineCase{"NotANumber", "F abc"},
                      LineCase{"ModeTheRadioLacks", "M PKTUSB 0"},
                      LineCase{"VfoTheRadioLacks", "V VFOC"}, LineCase{"NotAvailable", "n"},
                      LineCase{"Quit", "q"}, LineCase{"Empty", ""},
                      LineCase{"Unknown", "bogus"}),
    tq27::testing::CaseName());

TEST(NeedsNoLine, AReceiverAnswersItsTransmitterWithoutTheRadio) {
  FakeRadioAccess cached;
  cached.model = RadioModel::r5000;
  cached.reads_fail = Failure::needs_line;
  EXPECT_EQ(answer("t", cached), "0\n");
  EXPECT_EQ(answer("T 1", cached), "RPRT -11\n");
  EXPECT_EQ(answer("i", cached), "RPRT -11\n");
}

}  // namespace
}  // namespace tq27::rigctl
