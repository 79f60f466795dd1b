#include "status/numeric_value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_names.h"

namespace tq27 {
namespace {

struct NumberCase {
  std::string text;
  std::optional<double> value;
  friend void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.text);
  }
};

class NumericValueTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumericValueTest, ReadsTheNumberTheTextBeginsWith) {
  const NumberCase& c = GetParam();
  const auto value = numeric_value(c.text);
  ASSERT_EQ(value.has_value(), c.value.has_value()) << "text: \"" << c.text << "\"";
  if (c.value) {
    EXPECT_DOUBLE_EQ(*value, *c.value) << "text: \"" << c.text << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Decimal, NumericValueTest,
    ::testing::Values(NumberCase{"14250", 14250}, NumberCase{"7040.5", 7040.5},
                      NumberCase{"-5", -5}, NumberCase{"+5", 5}, NumberCase{".5", 0.5},
                      NumberCase{"5.", 5},
                      // Blanks, tabs and line ends are skipped anywhere, digits included.
                      NumberCase{" 1 4 2 5 0 ", 14250}, NumberCase{"\t1\r\n4", 14},
                      NumberCase{"- 5", -5}, NumberCase{"7 0 4 0 . 5", 7040.5},
                      // Reading stops at what cannot continue the number.
                      NumberCase{"12abc", 12}, NumberCase{"1.2.3", 1.2}, NumberCase{"1,5", 1},
                      NumberCase{"--5", 0}, NumberCase{"5-3", 5},
                      NumberCase{std::string("5\0" "7", 3), 5}),
    tq27::testing::CaseName(&NumberCase::text));

INSTANTIATE_TEST_SUITE_P(
    Exponents, NumericValueTest,
    ::testing::Values(NumberCase{"1.5E3", 1500}, NumberCase{"1.5e3", 1500},
                      NumberCase{"2D2", 200}, NumberCase{"2d-1", 0.2}, NumberCase{"1E+2", 100},
                      NumberCase{"1 E 2", 100},
                      // A letter without digits ends the number before it.
                      NumberCase{"1E", 1}, NumberCase{"1E-", 1}, NumberCase{"3EX", 3},
                      NumberCase{"1e308", 1e308}, NumberCase{"1e-400", 0}),
    tq27::testing::CaseName(&NumberCase::text));

INSTANTIATE_TEST_SUITE_P(
    NoNumber, NumericValueTest,
    ::testing::Values(NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{"   ", 0},
                      NumberCase{".", 0}, NumberCase{"-", 0}, NumberCase{"E5", 0},
                      NumberCase{std::string("\0" "5", 2), 0},
                      NumberCase{std::string("\0-", 2), 0}),
    tq27::testing::CaseName(&NumberCase::text));

INSTANTIATE_TEST_SUITE_P(
    HexadecimalAndOctal, NumericValueTest,
    ::testing::Values(NumberCase{"&H1F", 31}, NumberCase{"&h1f", 31}, NumberCase{"&H 1 F", 31},
                      NumberCase{" &H10", 16}, NumberCase{"&H3A98", 15000},
                      NumberCase{"&17", 15}, NumberCase{"&O17", 15}, NumberCase{"&o17", 15},
                      NumberCase{"&O35230", 15000}, NumberCase{"&18", 1},
                      NumberCase{"&H", 0}, NumberCase{"&", 0}, NumberCase{"&HG", 0},
                      // The ampersand counts only in front; after a sign nothing follows.
                      NumberCase{"-&H10", 0},
                      // Above 2^53 the integer is rounded once, to the nearest double.
                      NumberCase{"&H20000000000001", 9007199254740992.0},
                      NumberCase{"&H20000000000003", 9007199254740996.0}),
    tq27::testing::CaseName(&NumberCase::text));

INSTANTIATE_TEST_SUITE_P(
    BeyondDouble, NumericValueTest,
    ::testing::Values(NumberCase{"1e309", std::nullopt}, NumberCase{"-1e400", std::nullopt},
                      NumberCase{"&H" + std::string(256, 'F'), std::nullopt},
                      NumberCase{"&" + std::string(342, '7'), std::nullopt}),
    tq27::testing::CaseName(&NumberCase::text));

struct EntryCase {
  std::string typed_khz;
  std::optional<std::string> digits;
  friend void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.typed_khz);
  }
};

class HzDigitsTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(HzDigitsTest, GivesTheEightDigitsOfHertzOrRefuses) {
  const EntryCase& c = GetParam();
  EXPECT_EQ(hz_digits(c.typed_khz), c.digits) << "typed: \"" << c.typed_khz << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    OperatorEntries, HzDigitsTest,
    ::testing::Values(EntryCase{"14250", "14250000"}, EntryCase{"7040.5", "07040500"},
                      EntryCase{"14250.55", "14250550"},
                      // Single precision cannot carry an odd hertz above 16,777,216.
                      EntryCase{"16777.217", "16777216"}, EntryCase{"21000.01", "21000010"},
                      EntryCase{"123456", "23456000"}, EntryCase{"-5", "99995000"},
                      EntryCase{"", "00000000"}, EntryCase{"abc", "00000000"},
                      EntryCase{"1.425E4", "14250000"}, EntryCase{"14.25D3", "14250000"},
                      EntryCase{"&H3A98", "15000000"}, EntryCase{"&O35230", "15000000"}),
    tq27::testing::CaseName(&EntryCase::typed_khz));

INSTANTIATE_TEST_SUITE_P(
    TiesGoToEven, HzDigitsTest,
    ::testing::Values(EntryCase{"0.0015", "00000002"},   // 1,000,000,001.5
                      EntryCase{"0.0025", "00000002"},   // 1,000,000,002.5
                      EntryCase{"-0.0015", "99999998"},  // 999,999,998.5
                      // A product of 0.5 + 2^-24 lies above the tie, though 1e9 plus it
                      // rounds onto the tie in double precision.
                      EntryCase{"0.00050000006", "00000001"}),
    tq27::testing::CaseName(&EntryCase::typed_khz));

INSTANTIATE_TEST_SUITE_P(
    Limits, HzDigitsTest,
    ::testing::Values(
        // The sum just inside and just outside 32 bits at either end.
        EntryCase{"1147483.52", "47483520"},     // 2,147,483,520
        EntryCase{"1147483.6", std::nullopt},    // 2,147,483,648
        EntryCase{"-3147483.648", "47483648"},   // -2,147,483,648
        EntryCase{"-3147483.9", std::nullopt},   // -2,147,483,904
        EntryCase{"1e39", std::nullopt},         // the entry beyond single precision
        EntryCase{"1e36", std::nullopt},         // the product beyond single precision
        EntryCase{"1e400", std::nullopt},        // the entry beyond double precision
        EntryCase{"&H" + std::string(40, 'F'), std::nullopt}),
    tq27::testing::CaseName(&EntryCase::typed_khz));

}  // namespace
}  // namespace tq27
