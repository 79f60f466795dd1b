#include "link/status_reading.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"
#include "support/status_answer.h"


namespace tq27 {
namespace {

TEST(ReadStatus, ReadsEveryFieldAtItsPosition) {
  const auto reading = read_status("IF00007074010     -052010 1512110    ;");
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->hz, 7'074'010);
  EXPECT_EQ(reading->offset_hz, -520);
  EXPECT_TRUE(reading->rit);
  EXPECT_FALSE(reading->xit);
  EXPECT_EQ(reading->channel, 15);
  EXPECT_TRUE(reading->transmitting);
  EXPECT_EQ(reading->mode, '2');
  EXPECT_EQ(reading->function, RadioFunction::vfo_b);
  EXPECT_FALSE(reading->split);
}

TEST(ReadStatus, ReadsTheFieldsTheTestRadioWrites) {
  StatusFields fields;
  fields.hz = 28'074'000;
  fields.offset = 1270;
  fields.xit = '1';
  fields.channel = 99;
  fields.mode = '6';
  fields.function = '2';
  fields.split = '1';
  const auto reading = read_status(if_answer(fields));
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->hz, 28'074'000);
  EXPECT_EQ(reading->offset_hz, 1270);
  EXPECT_TRUE(reading->xit);
  EXPECT_EQ(reading->channel, 99);
  EXPECT_EQ(reading->mode, '6');
  EXPECT_EQ(reading->function, RadioFunction::memory);
  EXPECT_TRUE(reading->split);
}

TEST(ReadStatus, TakesTheShorterAnswerWithoutTheLastBlanks) {
  const auto reading = read_status("IF00014250000     +000000 0002000;");
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->hz, 14'250'000);
}

struct GarbledCase {
  const char* name;
  std::string answer;
};

class ReadStatusGarbled : public ::testing::TestWithParam<GarbledCase> {};

TEST_P(ReadStatusGarbled, ReadsAsNothing) {
  EXPECT_FALSE(read_status(GetParam().answer).has_value()) << GetParam().answer;
}

// The power-on answer, each with one place spoilt.
const std::string power_on = if_answer({});

INSTANTIATE_TEST_SUITE_P(
    Table, ReadStatusGarbled,
    ::testing::Values(
        GarbledCase{"Empty", ""}, GarbledCase{"Unknown", "?;"},
        GarbledCase{"CutShort", power_on.substr(0, 36)},
        GarbledCase{"TwoAnswers", power_on + "IF"},
        GarbledCase{"OtherPrefix", with_text_at(power_on, 1, "FA")},
        GarbledCase{"LetterInFrequency", with_text_at(power_on, 13, "x")},
        GarbledCase{"NoOffsetSign", with_text_at(power_on, 19, " ")},
        GarbledCase{"LetterInOffset", with_text_at(power_on, 21, "5x")},
        GarbledCase{"RitNotAFlag", with_text_at(power_on, 24, "2")},
        GarbledCase{"ChannelNotDigits", with_text_at(power_on, 27, "x")},
        GarbledCase{"TransmitNotAFlag", with_text_at(power_on, 29, "7")},
        GarbledCase{"FunctionBeyondMemory", with_text_at(power_on, 31, "3")},
        GarbledCase{"SplitNotAFlag", with_text_at(power_on, 33, "5")},
        GarbledCase{"SemicolonMissing", with_text_at(power_on, 38, " ")}),
    tq27::testing::CaseName());

TEST(ReadVfoAnswer, ReadsTheNamedVfoOnly) {
  EXPECT_EQ(read_vfo_answer("FA00014250000;", Vfo::a), 14'250'000);
  EXPECT_EQ(read_vfo_answer("FB00007050000;", Vfo::b), 7'050'000);
  EXPECT_FALSE(read_vfo_answer("FB00007050000;", Vfo::a).has_value());
  EXPECT_FALSE(read_vfo_answer("FA0001425000;", Vfo::a).has_value());
  EXPECT_FALSE(read_vfo_answer("FA0001425000x;", Vfo::a).has_value());
  EXPECT_FALSE(read_vfo_answer("FA00014250000", Vfo::a).has_value());
  EXPECT_FALSE(read_vfo_answer("?;", Vfo::a).has_value());
}

}  // namespace
}  // namespace tq27
