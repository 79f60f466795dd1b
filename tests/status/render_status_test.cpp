#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/fake_terminal.h"
#include "radio_answers.h"
#include "status/poll_cycle.h"
#include "status/status_fields.h"
#include "status/status_screen.h"

namespace tq27 {
namespace {

using testing::FakeTerminal;
using testing::memory_answer;
using testing::status_answer;
using testing::vfo_answer;

struct Answers {
  std::string if_answer;
  std::string fa_answer = vfo_answer('A', "00007040500");
  std::string fb_answer = vfo_answer('B', "00021000010");
  std::string mr_answer = memory_answer();
};

struct Field {
  int row;
  int column;
  std::string text;
};

struct RenderCase {
  std::string name;
  std::vector<Answers> cycles;  // rendered one after the other
  std::vector<Field> expected;  // after the last
  friend void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }
};

class RenderStatusTest : public ::testing::TestWithParam<RenderCase> {
 protected:
  void SetUp() override {
    draw_status_screen(console);
    frame = console.screen();
  }

  void render(const Answers& answers) {
    state.if_answer = answers.if_answer;
    state.fa_answer = answers.fa_answer;
    state.fb_answer = answers.fb_answer;
    state.mr_answer = answers.mr_answer;
    render_status(console, state);
  }

  std::string cells(int row, int column, std::size_t width) const {
    return console.screen().row_text(row).substr(static_cast<std::size_t>(column - 1), width);
  }

  void expect_frame_whole() const {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        if (in_status_field(r, c)) continue;  // everything else stays as drawn
        ASSERT_EQ(console.screen().cell(r, c), frame.cell(r, c)) << "row " << r << " column " << c;
      }
    }
  }

  FakeTerminal terminal;
  Console console{terminal};
  ScreenModel frame;
  StatusState state;
};

TEST_P(RenderStatusTest, WritesEachFieldInPlace) {
  for (const Answers& answers : GetParam().cycles) render(answers);
  for (const Field& field : GetParam().expected) {
    EXPECT_EQ(cells(field.row, field.column, field.text.size()), field.text)
        << "row " << field.row << " column " << field.column;
  }
  expect_frame_whole();
}

const Answers full{status_answer()};

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderStatusTest,
    ::testing::Values(
        RenderCase{"FullAnswer",
                   {full},
                   {{7, 28, "RIT"},
                    {7, 32, "   "},
                    {7, 38, "     "},
                    {9, 7, "14.250.00"},
                    {9, 20, "USB"},
                    {9, 28, "+ 0.52"},
                    {9, 40, "  "},
                    {9, 48, "  Receiving  "},
                    {14, 7, "  A   "},
                    {14, 17, "05"},
                    {14, 24, "07.040.50"},
                    {14, 38, "21.000.01"},
                    {14, 52, "07.035.00   CW"}}},
        RenderCase{"RitAndXitTogether",
                   {{status_answer([](StatusFields& f) { f.xit = '1'; })}},
                   {{7, 27, " RIT XIT "}}},
        RenderCase{"RitAndXitOff",
                   {full, {status_answer([](StatusFields& f) { f.rit = '0'; })}},
                   {{7, 27, "         "}}},
        RenderCase{"SplitOn",
                   {{status_answer([](StatusFields& f) { f.split = '1'; })}},
                   {{7, 37, " Split "}, {9, 37, "   ON  "}}},
        RenderCase{"SplitOffAfterOn",
                   {{status_answer([](StatusFields& f) { f.split = '1'; })}, full},
                   {{7, 37, "       "}, {9, 37, "       "}}},
        RenderCase{"SplitAnythingButOneIsOff",
                   {{status_answer([](StatusFields& f) { f.split = '1'; })},
                    {status_answer([](StatusFields& f) { f.split = '2'; })}},
                   {{7, 38, "     "}, {9, 40, "  "}}},
        RenderCase{"TransmittingOverReceiving",
                   {full, {status_answer([](StatusFields& f) { f.transmitting = '1'; })}},
                   {{9, 47, " Transmitting  "}}},
        RenderCase{"ReceivingOverTransmitting",
                   {{status_answer([](StatusFields& f) { f.transmitting = '1'; })}, full},
                   {{9, 47, "   Receiving   "}}},
        // The memory answer's mode is unknown: item 13 shows the status mode of the cycle.
        RenderCase{"UnknownMemoryModeTakesTheStatusMode",
                   {{status_answer([](StatusFields& f) { f.mode = '1'; }),
                     vfo_answer('A', "00007040500"), vfo_answer('B', "00021000010"),
                     memory_answer("05", "00007035000", '0')}},
                   {{9, 20, "LSB"}, {14, 52, "07.035.00  LSB"}}},
        // The status mode is unknown: item 5 shows what item 13 left the cycle before.
        RenderCase{"UnknownStatusModeKeepsTheMemoryModeOfTheLastCycle",
                   {full,
                    {status_answer([](StatusFields& f) { f.mode = '7'; }),
                     vfo_answer('A', "00007040500"), vfo_answer('B', "00021000010"),
                     memory_answer("05", "00007035000", '0')}},
                   {{9, 20, " CW"}, {14, 52, "07.035.00   CW"}}},
        RenderCase{"UnknownModesOnTheFirstCycleLeaveTheModeBlank",
                   {{status_answer([](StatusFields& f) { f.mode = '0'; }),
                     vfo_answer('A', "00007040500"), vfo_answer('B', "00021000010"),
                     memory_answer("05", "00007035000", '9')}},
                   {{9, 18, "        \xB3"}, {14, 52, "07.035.00     "}}},
        RenderCase{"UnknownFunctionKeepsTheLabel",
                   {{status_answer([](StatusFields& f) { f.function = '2'; })},
                    {status_answer([](StatusFields& f) { f.function = '5'; })}},
                   {{14, 7, "Memory"}}},
        RenderCase{"FunctionLabelsFollowTheDigit",
                   {full, {status_answer([](StatusFields& f) { f.function = '1'; })}},
                   {{14, 7, "  B   "}}},
        RenderCase{"UnknownFunctionOnTheFirstCycleLeavesTheCellBlank",
                   {{status_answer([](StatusFields& f) { f.function = ' '; })}},
                   {{14, 5, "         \xB3"}}},
        // Short answers print what exists and the fixed pieces; the old values show behind.
        RenderCase{"ShortStatusAnswer",
                   {full, {"IF0001425", vfo_answer('A', "00007040500"),
                           vfo_answer('B', "00021000010"), memory_answer()}},
                   {{7, 28, "   "},
                    {9, 7, "14.25..00"},
                    {9, 20, " CW"},
                    {9, 28, " .0.52"},
                    {9, 48, "  Receiving  "},
                    {14, 7, "  A   "},
                    {14, 17, "05"}}},
        RenderCase{"ShortVfoAndMemoryAnswers",
                   {full, {status_answer(), "FA0001", "FB", "MR"}},
                   {{14, 24, "1..040.50"}, {14, 38, "...000.01"}, {14, 52, "..  USB00   CW"}}},
        RenderCase{"AnswersOfPrefixAlone",
                   {{"IF", "FA", "FB", "MR"}},
                   {{9, 7, ".."}, {9, 28, " ."}, {14, 24, ".."}, {14, 52, "..  "}}}),
    tq27::testing::CaseName());

TEST_F(RenderStatusTest, FrameStaysWholeAfterManyCyclesOfAnyAnswer) {
  const std::vector<Answers> odd_answers = {
      {std::string(200, '\xDB'), std::string(200, '\xB3'), std::string(60, '\r'),
       std::string(30, '\n')},
      {"IF" + std::string(31, '1') + std::string(40, '\x1b'), "FA\x07\x08\t", "FB\0\0\0", "MR\xFF"},
      {"", "", "", ""},
      {status_answer(), "FA" + std::string(500, '9'), "FB;", "MR;"},
  };
  for (int cycle = 0; cycle < 50; ++cycle) {
    render(odd_answers[static_cast<std::size_t>(cycle) % odd_answers.size()]);
  }
  expect_frame_whole();
  EXPECT_EQ(console.screen().band_top(), frame.band_top());
  EXPECT_EQ(console.screen().band_bottom(), frame.band_bottom());
}

}  // namespace
}  // namespace tq27
