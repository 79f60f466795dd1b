// The one tuning-range check both protocols, the memory page and the channel lists use: its
// ends are included, and nothing past them, by a hertz or by a fraction, gets through.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "link/tuning_range.h"

namespace tq27 {
namespace {

struct WholeCase {
  long long hz;
  bool tuned;
};

TEST(TuningRange, WholeHertzFrom100KilohertzTo30MegahertzEndsIncluded) {
  constexpr WholeCase cases[] = {
      {99'999, false},     {100'000, true},     {14'250'000, true},
      {30'000'000, true},  {30'000'001, false}, {0, false},
      {-14'250'000, false}, {std::numeric_limits<long long>::max(), false},
  };
  for (const WholeCase& c : cases) {
    EXPECT_EQ(in_tuning_range(c.hz), c.tuned) << c.hz;
    if (c.hz >= 0) {
      EXPECT_EQ(in_tuning_range(static_cast<std::uint64_t>(c.hz)), c.tuned) << c.hz << " unsigned";
    }
  }
  // An unsigned difference that went below zero is huge, not small.
  EXPECT_FALSE(in_tuning_range(std::uint64_t{0} - 1));
}

TEST(TuningRange, AClientsNumberPastAnEndByAFractionOrNotANumberIsOutside) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    double hz;
    bool tuned;
  } cases[] = {
      {99'999.5, false},    {100'000.0, true}, {7'074'000.25, true},
      {30'000'000.0, true}, {30'000'000.5, false},
      {inf, false},         {-inf, false},     {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(in_tuning_range(c.hz), c.tuned) << c.hz;
}

}  // namespace
}  // namespace tq27
