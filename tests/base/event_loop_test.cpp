#include "base/event_loop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using TimePoint = EventLoop::TimePoint;

// A pipe whose reading end is readable once something was written to it.
class Pipe {
 public:
  Pipe() {
    if (::pipe(ends_) != 0) throw std::runtime_error("no pipe");
  }
  ~Pipe() {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  int fd() const { return ends_[0]; }
  void fill() { ASSERT_EQ(::write(ends_[1], "x", 1), 1); }

 private:
  int ends_[2];
};

// The loop on a fake clock: a wait passes its whole length unless a descriptor is readable
// (then no time at all), and a signal may be scheduled to cut the next waits short.
class EventLoopTest : public ::testing::Test {
 protected:
  EventLoop::Waiter fake_waiter() {
    EventLoop::Waiter waiter;
    waiter.now = [this] { return clock; };
    waiter.wait = [this](const std::vector<int>& fds, std::optional<std::chrono::nanoseconds> length)
        -> std::optional<std::vector<int>> {
      waits.push_back(length);
      if (signals > 0) {
        --signals;
        clock += 1ms;
        return std::nullopt;
      }
      std::vector<int> readable;
      for (const int fd : fds) {
        pollfd one{fd, POLLIN, 0};
        if (::poll(&one, 1, 0) == 1) readable.push_back(fd);
      }
      if (readable.empty()) {
        if (!length) throw std::logic_error("a wait without end and nothing to wake it");
        clock += std::chrono::duration_cast<EventLoop::Clock::duration>(*length);
      }
      return readable;
    };
    return waiter;
  }

  TimePoint clock{std::chrono::hours(1)};
  int signals = 0;
  std::vector<std::optional<std::chrono::nanoseconds>> waits;
  std::vector<std::string> fired;
  EventLoop loop{fake_waiter()};
};

TEST_F(EventLoopTest, TimersFireInTheOrderOfTheirTimesAndThoseOfOneTimeInTheOrderSet) {
  const TimePoint start = clock;
  loop.add_timer(start + 30ms, [&] { fired.push_back("30 ms"); });
  loop.add_timer(start + 10ms, [&] { fired.push_back("10 ms, first"); });
  loop.add_timer(start + 20ms, [&] { fired.push_back("20 ms"); });
  loop.add_timer(start + 10ms, [&] { fired.push_back("10 ms, second"); });
  loop.run_until(start + 100ms, {});
  EXPECT_EQ(fired, (std::vector<std::string>{"10 ms, first", "10 ms, second", "20 ms", "30 ms"}));
  EXPECT_EQ(clock, start + 100ms);
  // Each wait ended at the nearest timer, the last at the loop's own end.
  EXPECT_EQ(waits, (std::vector<std::optional<std::chrono::nanoseconds>>{10ms, 10ms, 10ms, 70ms}));
}

TEST_F(EventLoopTest, TheNearestDeadlineEndsTheWaitAndACancelledOneNoLonger) {
  const TimePoint start = clock;
  const auto late = loop.add_timer(start + 5ms, [&] { fired.push_back("cancelled"); });
  loop.add_timer(start + 40ms, [&] { fired.push_back("40 ms"); });
  loop.cancel_timer(late);
  loop.cancel_timer(late);  // twice is nothing
  ASSERT_EQ(loop.next_timer(), start + 40ms);
  loop.run_once(start + 60ms);
  EXPECT_EQ(waits.back(), std::optional<std::chrono::nanoseconds>(40ms));
  loop.run_once(start + 50ms);
  EXPECT_EQ(waits.back(), std::optional<std::chrono::nanoseconds>(10ms)) << "the turn's own end";
  EXPECT_EQ(fired, std::vector<std::string>{"40 ms"});
  EXPECT_FALSE(loop.next_timer().has_value());
  // A timer already due makes the wait no wait at all.
  loop.add_timer(start, [&] { fired.push_back("overdue"); });
  loop.run_once(start + 1s);
  EXPECT_EQ(waits.back(), std::optional<std::chrono::nanoseconds>(0ms));
  EXPECT_EQ(fired.back(), "overdue");
}

TEST_F(EventLoopTest, ATimerSetInsideAnotherTimersWorkFiresAtTheNextTurnNotThisOne) {
  const TimePoint start = clock;
  loop.add_timer(start + 10ms, [&] {
    fired.push_back("first");
    // Due at once, and before the time of a timer that is due in this turn too.
    loop.add_timer(start, [&] { fired.push_back("set by the first"); });
  });
  loop.add_timer(start + 10ms, [&] { fired.push_back("second"); });
  loop.run_once(start + 10ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"}));
  loop.run_once(start + 1s);
  EXPECT_EQ(fired.back(), "set by the first");
  EXPECT_EQ(waits.back(), std::optional<std::chrono::nanoseconds>(0ms));
}

TEST_F(EventLoopTest, ATimerCancelledByAnotherDueInTheSameTurnDoesNotFire) {
  const TimePoint start = clock;
  EventLoop::TimerId second = 0;
  loop.add_timer(start + 10ms, [&] {
    fired.push_back("first");
    loop.cancel_timer(second);
  });
  second = loop.add_timer(start + 10ms, [&] { fired.push_back("second"); });
  loop.run_until(start + 50ms, {});
  EXPECT_EQ(fired, std::vector<std::string>{"first"});
}

TEST_F(EventLoopTest, AReadableDescriptorEndsTheWaitAndItsWorkRuns) {
  Pipe pipe;
  int served = 0;
  loop.watch(pipe.fd(), [&] { ++served; });
  loop.run_once(clock + 1s);
  EXPECT_EQ(served, 0);
  EXPECT_EQ(waits.back(), std::optional<std::chrono::nanoseconds>(1s));
  pipe.fill();
  const TimePoint before = clock;
  loop.run_once(clock + 1s);
  EXPECT_EQ(served, 1);
  EXPECT_EQ(clock, before) << "the wait ended as it began";
  loop.forget(pipe.fd());
  loop.run_once(clock + 1s);
  EXPECT_EQ(served, 1) << "a forgotten descriptor, readable still";
}

TEST_F(EventLoopTest, ADescriptorForgottenInsideAnotherOnesWorkIsNotCalled) {
  Pipe one;
  Pipe other;
  std::vector<int> called;
  loop.watch(one.fd(), [&] {
    called.push_back(one.fd());
    loop.forget(other.fd());
  });
  loop.watch(other.fd(), [&] {
    called.push_back(other.fd());
    loop.forget(one.fd());
  });
  one.fill();
  other.fill();
  loop.run_once(clock + 1s);
  ASSERT_EQ(called.size(), 1u) << "both readable, the first called forgets the other";
}

TEST_F(EventLoopTest, ADescriptorMayForgetItselfAndOneWatchedDuringATurnWaitsForTheNext) {
  Pipe one;
  Pipe later;
  std::vector<std::string> called;
  later.fill();
  loop.watch(one.fd(), [&] {
    called.push_back("one");
    loop.forget(one.fd());
    loop.watch(later.fd(), [&] { called.push_back("later"); });
  });
  one.fill();
  loop.run_once(clock + 1s);
  EXPECT_EQ(called, std::vector<std::string>{"one"});
  loop.run_once(clock + 1s);
  EXPECT_EQ(called, (std::vector<std::string>{"one", "later"}));
}

TEST_F(EventLoopTest, ASignalCutsTheWaitShortAndTheRunGoesOnToItsEnd) {
  const TimePoint start = clock;
  int after_waits = 0;
  loop.after_each_wait([&] { ++after_waits; });
  loop.add_timer(start + 30ms, [&] { fired.push_back("30 ms"); });
  signals = 2;
  int interrupts = 0;
  loop.run_until(start + 50ms, [&] { ++interrupts; });
  EXPECT_EQ(interrupts, 2);
  EXPECT_EQ(fired, std::vector<std::string>{"30 ms"});
  EXPECT_EQ(clock, start + 50ms);
  // The two waits that the signals cut short served nothing; the two others did.
  EXPECT_EQ(after_waits, 2);
  // Each wait after a signal waited only for what was left.
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_EQ(waits[0], std::optional<std::chrono::nanoseconds>(30ms));
  EXPECT_EQ(waits[1], std::optional<std::chrono::nanoseconds>(29ms));
  EXPECT_EQ(waits[2], std::optional<std::chrono::nanoseconds>(28ms));
  EXPECT_EQ(waits[3], std::optional<std::chrono::nanoseconds>(20ms));
}

TEST_F(EventLoopTest, WorkActingOnASignalMayEndTheRun) {
  signals = 1;
  struct Ended {};
  EXPECT_THROW(loop.run_until(clock + 1s, [] { throw Ended{}; }), Ended);
}

TEST_F(EventLoopTest, TheRunComesBackAfterTheTurnThatMadeStopTrue) {
  Pipe pipe;
  bool served = false;
  loop.watch(pipe.fd(), [&] { served = true; });
  const TimePoint start = clock;
  loop.add_timer(start + 10ms, [&] { pipe.fill(); });
  int turns = 0;
  loop.after_each_wait([&] { ++turns; });
  loop.run_until(start + 1s, {}, [&] { return served; });
  EXPECT_TRUE(served);
  EXPECT_EQ(turns, 2) << "the timer's turn, then the descriptor's";
  EXPECT_EQ(clock, start + 10ms);
}

TEST_F(EventLoopTest, WithNeitherAnEndNorATimerTheWaitHasNoLimit) {
  Pipe pipe;
  pipe.fill();
  loop.watch(pipe.fd(), [] {});
  loop.run_once();
  EXPECT_EQ(waits.back(), std::nullopt);
}

TEST_F(EventLoopTest, AnOwnedTimerMovesWhenSetAgainAndGoesWithItsOwner) {
  const TimePoint start = clock;
  {
    Timer timer(loop, [&] { fired.push_back("moved"); });
    timer.set(start + 10ms);
    timer.set(start + 20ms);
    EXPECT_EQ(loop.next_timer(), start + 20ms);
    loop.run_until(start + 30ms, {});
    EXPECT_EQ(fired, std::vector<std::string>{"moved"});
    EXPECT_FALSE(timer.at().has_value()) << "fired, it is no longer set";
    timer.set(start + 40ms);
  }
  EXPECT_FALSE(loop.next_timer().has_value());
  loop.run_until(start + 50ms, {});
  EXPECT_EQ(fired, std::vector<std::string>{"moved"});
}

// The real wait: a signal that comes while the loop waits ends the wait at once.
void note_alarm(int) {}

TEST(EventLoopRealWait, ASignalCutsARealWaitShort) {
  struct sigaction action {};
  action.sa_handler = note_alarm;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGALRM, &action, &before), 0);
  itimerval alarm{};
  alarm.it_value.tv_usec = 50000;
  ASSERT_EQ(::setitimer(ITIMER_REAL, &alarm, nullptr), 0);
  EventLoop loop;
  const auto start = std::chrono::steady_clock::now();
  struct Interrupted {};
  EXPECT_THROW(loop.run_until(loop.now() + 20s, [] { throw Interrupted{}; }), Interrupted);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ::sigaction(SIGALRM, &before, nullptr);
}

TEST(EventLoopRealWait, AWaitLastsAtLeastItsLength) {
  EventLoop loop;
  const auto start = loop.now();
  loop.run_until(start + 30ms, {});
  EXPECT_GE(loop.now() - start, 30ms);
}

}  // namespace
}  // namespace tq27
