#pragma once
// The clock and the sleep behind every wait of the link: the settle pauses, the waits for an
// answer and the handshake time-outs. Every sleep is first offered to the line's sharing
// (LineSharing::pause: the network clients are served in it); else it is the event loop run
// until the sleep's end (the program's, LinkHooks::loop, whose clock it is too; without one a
// loop of its own on the monotonic clock). Tests may give a clock and a sleep of their own
// instead (LinkHooks::now and sleep).

#include <chrono>
#include <functional>
#include <memory>

#include "base/event_loop.h"

namespace tq27 {

class LineSharing;  // line_sharing.h

class LinkClock {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  using Sleep = std::function<void(std::chrono::microseconds)>;

  LinkClock() = default;
  // before_pause: the screen catches up and pending signals are acted on; it may throw.
  LinkClock(Now now, Sleep sleep, std::function<void()> before_pause,
            LineSharing* sharing = nullptr, EventLoop* loop = nullptr);

  Clock::time_point now() const;
  void before_pause() const;
  // Sleeps the whole length. A signal that cuts the real sleep short is acted on
  // (before_pause) and the rest is slept.
  void sleep(std::chrono::microseconds length) const;
  // sleep, offered to the sharing as a command's settle (LineSharing::settle_pause).
  void settle(std::chrono::microseconds length) const;
  // Sleeps the whole length and leaves signals to the next pause: for the waits that must not
  // throw (closing) or that act on signals themselves between their steps.
  void sleep_through(std::chrono::microseconds length) const;

 private:
  // The sleep the sharing did not take: the hooks' or the loop's.
  void sleep_own(std::chrono::microseconds length, bool act_on_signals) const;
  EventLoop& loop() const;

  Now now_;
  Sleep sleep_;
  std::function<void()> before_pause_;
  LineSharing* sharing_ = nullptr;
  EventLoop* loop_ = nullptr;
  mutable std::shared_ptr<EventLoop> own_loop_;  // when no loop was given, made at its first use
};

// The link's time: a test's own clock when it gives one, else the loop's, else the
// monotonic clock.
LinkClock::Clock::time_point link_time(const LinkClock::Now& now, const EventLoop* loop);

}  // namespace tq27
