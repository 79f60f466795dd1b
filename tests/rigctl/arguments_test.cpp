#include "rigctl/arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_names.h"

namespace tq27::rigctl {
namespace {

struct HertzCase {
  const char* name;
  std::string text;
  std::optional<long long> hz;
};

class WholeHertz : public ::testing::TestWithParam<HertzCase> {};

TEST_P(WholeHertz, DropsTheFraction) {
  EXPECT_EQ(whole_hertz(GetParam().text), GetParam().hz) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WholeHertz,
    ::testing::Values(HertzCase{"Whole", "7074000", 7'074'000},
                      HertzCase{"HamlibsDecimals", "7074000.000000", 7'074'000},
                      HertzCase{"BelowHalf", "7074000.499", 7'074'000},
                      // As rigctld sends "F 14074000.5": "FA00014074000;".
                      HertzCase{"Half", "7074000.5", 7'074'000},
                      HertzCase{"AlmostTheNext", "7074000.999", 7'074'000},
                      HertzCase{"Exponent", "7.074e6", 7'074'000},
                      HertzCase{"Plus", "+7074000", 7'074'000},
                      HertzCase{"Zero", "0", 0LL},
                      HertzCase{"Negative", "-7074000", std::nullopt},
                      HertzCase{"PlusMinus", "+-7", std::nullopt},
                      HertzCase{"PlusAlone", "+", std::nullopt},
                      HertzCase{"Letters", "abc", std::nullopt},
                      HertzCase{"TrailingLetters", "7074000Hz", std::nullopt},
                      HertzCase{"Comma", "7074000,5", std::nullopt},
                      HertzCase{"Hexadecimal", "0x6b0000", std::nullopt},
                      HertzCase{"Infinite", "inf", std::nullopt},
                      HertzCase{"NotANumber", "nan", std::nullopt},
                      HertzCase{"Huge", "1e300", std::nullopt},
                      HertzCase{"BeyondDouble", "1e400", std::nullopt},
                      HertzCase{"Empty", "", std::nullopt}),
    tq27::testing::CaseName());

TEST(WholeNumber, TakesASignAndDigitsOnly) {
  EXPECT_EQ(whole_number("2400"), 2400);
  EXPECT_EQ(whole_number("-1"), -1);
  EXPECT_EQ(whole_number("+0"), 0);
  EXPECT_FALSE(whole_number("2400.0").has_value());
  EXPECT_FALSE(whole_number("abc").has_value());
  EXPECT_FALSE(whole_number("99999999999999999999").has_value());
  EXPECT_FALSE(whole_number("").has_value());
}

}  // namespace
}  // namespace tq27::rigctl
