// A client's bytes as rigctld reads them: lines ended by CR, LF or CR LF, several requests on
// a line, and the answers Debian's rigctld gives for the same bytes.

#include "rigctl/request_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_radio_access.h"
#include "support/loopback_server.h"
#include "support/case_names.h"

namespace tq27::rigctl {
namespace {

using testing::SimulatedRadio;

std::vector<std::string> lines_of(std::string received, std::string* left = nullptr) {
  std::vector<std::string> lines;
  while (std::optional<std::string> line = take_request_line(received)) lines.push_back(*line);
  if (left != nullptr) *left = received;
  return lines;
}

TEST(TakeRequestLine, EndsALineAtCrLfOrBoth) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(lines_of("f\n"), Lines{"f"});
  EXPECT_EQ(lines_of("f\r"), Lines{"f"});
  EXPECT_EQ(lines_of("f\r\nm\r\n"), (Lines{"f", "m"}));
  EXPECT_EQ(lines_of("f\rm\n"), (Lines{"f", "m"}));
  // Blank lines stay lines, which get no answer.
  EXPECT_EQ(lines_of("f\n\r\n\nm\n"), (Lines{"f", "", "", "m"}));
  EXPECT_EQ(lines_of("\n\r"), (Lines{"", ""}));
}

TEST(TakeRequestLine, KeepsWhatIsNotWholeYet) {
  std::string left;
  EXPECT_EQ(lines_of("f\nF 7074", &left), std::vector<std::string>{"f"});
  EXPECT_EQ(left, "F 7074");
  EXPECT_TRUE(lines_of("", &left).empty());
  EXPECT_EQ(left, "");
  // A CR whose LF is still on its way: the LF makes an empty line when it comes.
  std::string received = "f\r";
  EXPECT_EQ(take_request_line(received), "f");
  EXPECT_EQ(received, "");
  received += "\nm\n";
  EXPECT_EQ(take_request_line(received), "");
  EXPECT_EQ(take_request_line(received), "m");
  EXPECT_EQ(take_request_line(received), std::nullopt);
}

TEST(EndsSession, AtAQuitReachedOnTheLine) {
  for (const char* line : {"q", "Q", "+q", "fq m", "f m q"}) EXPECT_TRUE(ends_session(line)) << line;
  // A mistake before the "q" ends the reading first; a comment hides it.
  for (const char* line : {"", "f", "9q", "# q", "F q"}) EXPECT_FALSE(ends_session(line)) << line;
}

TEST(TimedOutLine, AnswersEveryRequestOfTheLine) {
  EXPECT_EQ(timed_out_line("f"), "RPRT -5\n");
  EXPECT_EQ(timed_out_line("+f"), "get_freq:\nRPRT -5\n");
  EXPECT_EQ(timed_out_line("fmv"), "RPRT -5\nRPRT -5\nRPRT -5\n");
  // The line's own mistake keeps its code; "q" still says goodbye.
  EXPECT_EQ(timed_out_line("f 9"), "RPRT -5\nRPRT -1\n");
  EXPECT_EQ(timed_out_line("fq"), "RPRT -5\nRPRT 0\n");
  EXPECT_EQ(timed_out_line("# f"), "");
}

TEST(AnswerLine, NeedingTheLineSendsNothingForAnyOfIt) {
  FakeRadioAccess cached;
  cached.sends_fail = FakeRadioAccess::Failure::needs_line;
  // The read was answered, but the line is carried out again as a whole.
  EXPECT_THROW(answer_line("f F 7074000", cached), NeedsLine);
  EXPECT_TRUE(cached.sent.empty());
}

// The client's bytes, and the answer of Debian's rigctld (Hamlib 4.5.4, `rigctld -m 1`, its
// dummy radio) to the same bytes. Taken with a small client that sent "F 14250000\n",
// "M USB 2200\n", then the bytes and "q\n" on a connection of its own, and kept what came after
// the two "RPRT 0" of the first two lines, up to the connection's end. The simulated TS-440S
// starts on VFO A, 14.250 MHz USB, the same.
struct ReferenceCase {
  const char* name;
  std::string bytes;
  std::string rigctld;
};

class AsRigctldAnswers : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(AsRigctldAnswers, TheSameBytes) {
  const ReferenceCase& c = GetParam();
  SimulatedRadio radio(RadioModel::ts440s);
  std::string received = c.bytes + "q\n";
  std::string answers;
  while (const std::optional<std::string> line = take_request_line(received)) {
    answers += answer_line(*line, radio);
    if (ends_session(*line)) break;
  }
  EXPECT_EQ(answers, c.rigctld) << c.bytes;
}

INSTANTIATE_TEST_SUITE_P(
    DebiansRigctld, AsRigctldAnswers,
    ::testing::Values(
        // CQRLOG 2.5.2's poll, every half second.
        ReferenceCase{"CqrlogsPoll", "fmv\n", "14250000\nUSB\n2200\nVFOA\nRPRT 0\n"},
        ReferenceCase{"Blank", "f m\n", "14250000\nUSB\n2200\nRPRT 0\n"},
        ReferenceCase{"TabAndBlank", "f\t m\n", "14250000\nUSB\n2200\nRPRT 0\n"},
        ReferenceCase{"ThreeTimes", "fff\n", "14250000\n14250000\n14250000\nRPRT 0\n"},
        ReferenceCase{"SeparatorOnTheFirstOnly", ";fm\n",
                      "get_freq:;Frequency: 14250000;RPRT 0\nUSB\n2200\nRPRT 0\n"},
        ReferenceCase{"BarOnThePoll", "|fmv\n",
                      "get_freq:|Frequency: 14250000|RPRT 0\nUSB\n2200\nVFOA\nRPRT 0\n"},
        ReferenceCase{"PlusThenSeparator", "+f;m\n",
                      "get_freq:\nFrequency: 14250000\nRPRT 0\n"
                      "get_mode:;Mode: USB;Passband: 2200;RPRT 0\nRPRT 0\n"},
        ReferenceCase{"SeparatorOverABlank", "; f\n",
                      "get_freq:;Frequency: 14250000;RPRT 0\nRPRT 0\n"},
        ReferenceCase{"PrefixForItsLineOnly", "+f\nf\n",
                      "get_freq:\nFrequency: 14250000\nRPRT 0\n14250000\nRPRT 0\n"},
        ReferenceCase{"CarriageReturnAlone", "f\r", "14250000\nRPRT 0\n"},
        ReferenceCase{"CarriageReturnLineFeed", "f\r\n", "14250000\nRPRT 0\n"},
        ReferenceCase{"CarriageReturnsMixed", "f\rm\r\n", "14250000\nUSB\n2200\nRPRT 0\n"},
        ReferenceCase{"EmptyLineBetween", "f\n\nm\n", "14250000\nUSB\n2200\nRPRT 0\n"},
        ReferenceCase{"CommentAfter", "f # c\n", "14250000\nRPRT 0\n"},
        ReferenceCase{"QuitMidLine", "m q f\n", "USB\n2200\nRPRT 0\n"},
        ReferenceCase{"LongNameThenLetter", "\\get_freq m\n", "14250000\nUSB\n2200\nRPRT 0\n"},
        ReferenceCase{"SetThenRead", "F 7074000 f\n", "RPRT 0\n7074000\nRPRT 0\n"},
        ReferenceCase{"ModeThenRead", "M LSB 2200 m\n", "RPRT 0\nLSB\n2200\nRPRT 0\n"},
        ReferenceCase{"SplitFrequencyThenRead", "I 7050000 i\n", "RPRT 0\n7050000\nRPRT 0\n"},
        ReferenceCase{"CheckVfoThenRead", "\\chk_vfo f\n", "0\n14250000\nRPRT 0\n"},
        ReferenceCase{"ExtendedSet", "+\\set_freq 7100000\n",
                      "set_freq: 7100000\nRPRT 0\nRPRT 0\n"},
        ReferenceCase{"ExtendedSplit", "+s\n",
                      "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\nRPRT 0\n"}),
    testing::CaseName());

}  // namespace
}  // namespace tq27::rigctl
