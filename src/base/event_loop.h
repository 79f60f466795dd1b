#pragma once
// The one place the program waits, after redis's ae.c: small and single-threaded, it holds
// every descriptor to watch and every deadline to keep (a timer), each with what to do when it
// comes, and makes one wait (ppoll) over them on one clock. A signal cuts the wait short, and
// whoever runs the loop acts on it.
//
// One turn (run_once): the wait, until the nearest of the turn's own end and the timers, or
// until a watched descriptor is readable; then the readable descriptors' work, then the work
// of the timers that are due, the earliest first (two at one time in the order they were set);
// then each after-wait step, whatever woke the wait. A timer set or a descriptor watched during
// a turn's work waits for the next turn; one forgotten during it is not called any more.
//
// Tests and the deterministic simulation give the loop their own clock and wait (Waiter).

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tq27 {

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  using Work = std::function<void()>;

  // The clock and the wait behind the loop (left empty: the monotonic clock and ppoll).
  struct Waiter {
    std::function<TimePoint()> now;
    // Waits up to `length` (nullopt: without limit) for one of `fds` to be readable (or to
    // have failed) and returns those that are; nullopt when a signal cut the wait short.
    std::function<std::optional<std::vector<int>>(const std::vector<int>& fds,
                                                  std::optional<std::chrono::nanoseconds> length)>
        wait;
  };

  explicit EventLoop(Waiter waiter = {});
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  TimePoint now() const { return waiter_.now(); }

  // `work` runs at a turn that finds fd readable, until it is forgotten. Watching a descriptor
  // again replaces its work.
  void watch(int fd, Work work);
  void forget(int fd);

  using TimerId = std::uint64_t;
  // `fire` runs once, at the first turn at or after `at`.
  TimerId add_timer(TimePoint at, Work fire);
  // Nothing when the timer has fired or gone already.
  void cancel_timer(TimerId id);
  // The nearest timer's time; nullopt when none is set.
  std::optional<TimePoint> next_timer() const;

  // A step run after every wait that a signal did not cut short (ae.c's after-sleep): the
  // tidying that follows whatever the turn did, until it is forgotten.
  using StepId = std::uint64_t;
  StepId after_each_wait(Work step);
  void forget_step(StepId id) { after_wait_.erase(id); }

  enum class Woke { served, interrupted };
  // One turn; `until` nullopt: as long as the timers and the descriptors let it.
  Woke run_once(std::optional<TimePoint> until = std::nullopt);
  // Turns until `end`: on_interrupt (may be empty; it may throw) runs when a signal cut a wait
  // short, and the turns go on; comes back early once `stop` (may be empty) is true after a
  // turn.
  void run_until(TimePoint end, const Work& on_interrupt,
                 const std::function<bool()>& stop = {});

 private:
  struct Watched {
    Work work;
    std::uint64_t since;  // the turn's count when it was watched
  };
  void fire_due_timers(TimerId first_new);

  Waiter waiter_;
  std::map<int, Watched> watched_;
  // Ordered by time, then by the order they were set.
  std::map<std::pair<TimePoint, TimerId>, Work> timers_;
  std::map<TimerId, TimePoint> timer_times_;
  TimerId next_timer_id_ = 1;
  std::uint64_t turns_ = 0;
  std::map<StepId, Work> after_wait_;
  StepId next_step_id_ = 1;
};

// A timer that belongs to an object: set again, it moves; cancelled with its owner.
class Timer {
 public:
  Timer(EventLoop& loop, EventLoop::Work fire) : loop_(loop), fire_(std::move(fire)) {}
  ~Timer() { cancel(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Fires at `at` (and not at any time set before).
  void set(EventLoop::TimePoint at);
  void cancel();
  // When it fires; nullopt once it has, or when it is not set.
  std::optional<EventLoop::TimePoint> at() const { return at_; }

 private:
  EventLoop& loop_;
  EventLoop::Work fire_;
  std::optional<EventLoop::TimerId> id_;
  std::optional<EventLoop::TimePoint> at_;
};

}  // namespace tq27
