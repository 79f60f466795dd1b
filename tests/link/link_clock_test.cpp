// The clock and sleep behind the link's waits: a test's own clock and sleep stand in for the
// real ones entirely, and a real sleep cut short by a signal still lasts its whole length,
// acting on the signal or leaving it to the next pause.

#include "link/link_clock.h"

#include <signal.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/case_names.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(LinkClock, AGivenClockAndSleepReplaceTheRealOnes) {
  std::vector<std::string> events;
  const LinkClock clock([] { return Clock::time_point(5s); },
                        [&events](std::chrono::microseconds length) {
                          events.push_back("sleep " + std::to_string(length.count()));
                        },
                        [&events] { events.push_back("before pause"); });
  const auto start = Clock::now();
  clock.sleep(1s);
  clock.sleep_through(2s);
  clock.before_pause();
  EXPECT_LT(Clock::now() - start, 500ms);
  EXPECT_EQ(clock.now(), Clock::time_point(5s));
  EXPECT_EQ(events, (std::vector<std::string>{"sleep 1000000", "sleep 2000000", "before pause"}));
}

void ignore_alarm(int) {}

struct SignalCase {
  const char* name;
  bool through;  // sleep_through rather than sleep
  int acted_on;  // calls of before_pause
};

class RealSleep : public ::testing::TestWithParam<SignalCase> {};

TEST_P(RealSleep, ASignalCutsItShortAndTheRestIsSlept) {
  struct sigaction quiet {};
  quiet.sa_handler = ignore_alarm;  // no SA_RESTART: the sleep is interrupted
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGALRM, &quiet, &previous), 0);

  int acted_on = 0;
  const LinkClock clock({}, {}, [&acted_on] { ++acted_on; });
  itimerval in_10ms{};
  in_10ms.it_value.tv_usec = 10000;
  ::setitimer(ITIMER_REAL, &in_10ms, nullptr);
  const auto start = Clock::now();
  if (GetParam().through) {
    clock.sleep_through(60ms);
  } else {
    clock.sleep(60ms);
  }
  const auto took = Clock::now() - start;
  ::sigaction(SIGALRM, &previous, nullptr);

  EXPECT_GE(took, 60ms);
  EXPECT_LT(took, 1000ms);
  EXPECT_EQ(acted_on, GetParam().acted_on);
}

INSTANTIATE_TEST_SUITE_P(Sleeps, RealSleep,
                         ::testing::Values(SignalCase{"ActsOnTheSignal", false, 1},
                                           SignalCase{"LeavesTheSignal", true, 0}),
                         tq27::testing::CaseName());

}  // namespace
}  // namespace tq27
