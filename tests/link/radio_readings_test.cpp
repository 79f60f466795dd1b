// The readings both protocols make of the radio: a transmitting split radio's status shows the
// other VFO, so the frequency tuned is then read from the VFO it is on, and only then; an
// answer not of the radio's layout is a GarbledAnswer, never a number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/radio_readings.h"
#include "support/fake_radio_access.h"

namespace tq27 {
namespace {

struct TunedCase {
  const char* name;
  char function;
  char split;
  char transmitting;
  long long hz;  // what the radio tunes
  std::vector<std::string> asked;
};

TEST(TunedFrequency, ReadsTheVfoOnlyWhileTransmittingSplitOnAVfo) {
  // The status shows 14.250 MHz; VFO A holds 14.250 MHz, VFO B 7.050 MHz.
  const TunedCase cases[] = {
      {"receiving", '0', '0', '0', 14'250'000, {"IF;"}},
      {"receiving split", '0', '1', '0', 14'250'000, {"IF;"}},
      {"transmitting", '0', '0', '1', 14'250'000, {"IF;"}},
      {"transmitting split on A", '0', '1', '1', 14'250'000, {"IF;", "FA;"}},
      {"transmitting split on B", '1', '1', '1', 7'050'000, {"IF;", "FB;"}},
      // A channel's transmit frequency is its own: there is no VFO to read.
      {"transmitting split on a channel", '2', '1', '1', 14'250'000, {"IF;"}},
  };
  for (const TunedCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRadioAccess radio;
    radio.status =
        if_answer({.transmitting = c.transmitting, .function = c.function, .split = c.split});
    EXPECT_EQ(tuned_frequency(radio, current_status(radio)), c.hz);
    EXPECT_EQ(radio.asked, c.asked);
    EXPECT_TRUE(radio.sent.empty());
  }
}

TEST(RadioReadings, AnAnswerNotOfTheRadiosLayoutIsGarbled) {
  FakeRadioAccess radio;
  radio.status = "IF00014250000;";
  EXPECT_THROW(current_status(radio), GarbledAnswer);
  EXPECT_THROW(current_function(radio), GarbledAnswer);
  radio.vfo_b = "FA00007050000;";  // VFO A's answer to "FB;"
  EXPECT_THROW(vfo_frequency(radio, Vfo::b), GarbledAnswer);
  radio.status = if_answer({.transmitting = '1', .function = '1', .split = '1'});
  EXPECT_THROW(tuned_frequency(radio, current_status(radio)), GarbledAnswer);
}

TEST(RadioReadings, TheFunctionKnownWithoutAskingPutsNothingOnTheLine) {
  FakeRadioAccess radio;
  radio.known = RadioFunction::vfo_b;
  EXPECT_EQ(current_function(radio), RadioFunction::vfo_b);
  EXPECT_TRUE(radio.line.empty());
  radio.known.reset();
  radio.status = if_answer({.function = '2'});
  EXPECT_EQ(current_function(radio), RadioFunction::memory);
  EXPECT_EQ(radio.asked, std::vector<std::string>{"IF;"});
}

TEST(RadioReadings, TheOtherVfoOfAChannelIsB) {
  EXPECT_EQ(current_vfo(RadioFunction::vfo_a), Vfo::a);
  EXPECT_EQ(other_vfo(RadioFunction::vfo_a), Vfo::b);
  EXPECT_EQ(current_vfo(RadioFunction::vfo_b), Vfo::b);
  EXPECT_EQ(other_vfo(RadioFunction::vfo_b), Vfo::a);
  EXPECT_EQ(current_vfo(RadioFunction::memory), Vfo::a);
  EXPECT_EQ(other_vfo(RadioFunction::memory), Vfo::b);
}

TEST(RadioReadings, ASplitRadioTransmitsOnTheOtherVfo) {
  const struct {
    char function, split;
    Vfo transmits;
  } cases[] = {{'0', '0', Vfo::a}, {'0', '1', Vfo::b}, {'1', '0', Vfo::b}, {'1', '1', Vfo::a}};
  for (const auto& c : cases) {
    const auto s = read_status(if_answer({.function = c.function, .split = c.split}));
    ASSERT_TRUE(s);
    EXPECT_EQ(transmit_vfo(*s), c.transmits) << c.function << c.split;
  }
}

}  // namespace
}  // namespace tq27
