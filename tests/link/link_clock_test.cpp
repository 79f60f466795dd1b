// The clock and sleep behind the link's waits: a test's own clock and sleep stand in for the
// real ones entirely, a given event loop's clock and turns are the link's, and a real sleep
// cut short by a signal still lasts its whole length, acting on the signal or leaving it to
// the next pause.

#include "link/link_clock.h"

#include <signal.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/event_loop.h"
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

// The loop on a fake clock whose first wait a signal cuts short after 1 ms.
struct FakeLoop {
  FakeLoop() {
    EventLoop::Waiter waiter;
    waiter.now = [this] { return now; };
    waiter.wait = [this](const std::vector<int>&, std::optional<std::chrono::nanoseconds> length)
        -> std::optional<std::vector<int>> {
      waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(*length));
      if (signal_due) {
        signal_due = false;
        now += 1ms;
        return std::nullopt;
      }
      now += std::chrono::duration_cast<Clock::duration>(*length);
      return std::vector<int>{};
    };
    loop.emplace(std::move(waiter));
  }
  Clock::time_point now{1h};
  bool signal_due = false;
  std::vector<std::chrono::milliseconds> waits;
  std::optional<EventLoop> loop;
};

TEST(LinkClock, AGivenLoopsClockAndTurnsAreTheLinksAndItsTimersFireInTheLinksSleeps) {
  FakeLoop fake;
  int acted_on = 0;
  const LinkClock clock({}, {}, [&acted_on] { ++acted_on; }, nullptr, &*fake.loop);
  EXPECT_EQ(clock.now(), Clock::time_point(1h));
  std::vector<std::string> fired;
  fake.loop->add_timer(fake.now + 30ms, [&fired] { fired.push_back("30 ms"); });
  fake.signal_due = true;
  clock.sleep(100ms);
  EXPECT_EQ(clock.now(), Clock::time_point(1h) + 100ms);
  EXPECT_EQ(acted_on, 1);
  EXPECT_EQ(fired, std::vector<std::string>{"30 ms"});
  // The signal's 1 ms, the rest to the timer, the rest to the sleep's end.
  EXPECT_EQ(fake.waits, (std::vector<std::chrono::milliseconds>{30ms, 29ms, 70ms}));
  fake.signal_due = true;
  clock.sleep_through(10ms);
  EXPECT_EQ(acted_on, 1) << "left to the next pause";
  EXPECT_EQ(clock.now(), Clock::time_point(1h) + 110ms);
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
