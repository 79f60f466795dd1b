#pragma once
// The clock and the sleep behind every wait of the link: the settle pauses, the waits for an
// answer and the handshake time-outs. Every sleep is first offered to the line's sharing
// (LineSharing::pause: the network clients are served in it); else tests give their own clock
// and sleep (LinkHooks), and left empty they are the monotonic clock and clock_nanosleep.

#include <chrono>
#include <functional>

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
            LineSharing* sharing = nullptr);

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
  // The sleep the sharing did not take: the hooks' or the real one.
  void sleep_own(std::chrono::microseconds length, bool act_on_signals) const;
  void sleep_real(std::chrono::microseconds length, bool act_on_signals) const;

  Now now_;
  Sleep sleep_;
  std::function<void()> before_pause_;
  LineSharing* sharing_ = nullptr;
};

}  // namespace tq27
