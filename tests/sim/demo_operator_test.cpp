#include "demo_operator.h"

#include <gtest/gtest.h>

namespace tq27sim {
namespace {

TEST(DemoOperator, KeepsTheRadioLiveAndSane) {
  RadioModel radio(Model::ts440);
  const TimePoint start = TimePoint{} + std::chrono::hours(1);
  DemoOperator demo(start);
  EXPECT_GE(demo.next_due() - start, std::chrono::seconds(2));

  bool dial_moved = false;
  bool transmitted = false;
  bool mode_changed = false;
  TimePoint now = start;
  const TimePoint end = start + std::chrono::minutes(5);
  while (now < end) {
    now = demo.next_due();
    demo.act(now, radio);
    const RadioState& s = radio.state();
    dial_moved |= s.vfo_a != 14'250'000;
    transmitted |= s.transmit;
    mode_changed |= s.mode != '2';
    ASSERT_GE(s.vfo_a, 100'000u);
    ASSERT_LE(s.vfo_a, 30'000'000u);
    ASSERT_EQ(s.vfo_b, 7'050'000u);
    ASSERT_EQ(s.function, '0');
  }
  EXPECT_TRUE(dial_moved && transmitted && mode_changed);

  // Every over ends: let the last one finish.
  for (int i = 0; i < 100 && radio.state().transmit; ++i) demo.act(demo.next_due(), radio);
  EXPECT_FALSE(radio.state().transmit);
}

TEST(DemoOperator, LeavesALockedDialAlone) {
  RadioModel radio(Model::ts440);
  radio.handle("LK1");
  DemoOperator demo(TimePoint{});
  for (int i = 0; i < 300; ++i) demo.act(demo.next_due(), radio);
  EXPECT_EQ(radio.state().vfo_a, 14'250'000u);
}

}  // namespace
}  // namespace tq27sim
