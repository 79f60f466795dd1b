#include "link/link_clock.h"

#include <utility>

#include "link/line_sharing.h"

namespace tq27 {

LinkClock::LinkClock(Now now, Sleep sleep, std::function<void()> before_pause,
                     LineSharing* sharing, EventLoop* loop)
    : now_(std::move(now)),
      sleep_(std::move(sleep)),
      before_pause_(std::move(before_pause)),
      sharing_(sharing),
      loop_(loop) {}

LinkClock::Clock::time_point link_time(const LinkClock::Now& now, const EventLoop* loop) {
  if (now) return now();
  return loop != nullptr ? loop->now() : LinkClock::Clock::now();
}

LinkClock::Clock::time_point LinkClock::now() const { return link_time(now_, loop_); }

EventLoop& LinkClock::loop() const {
  if (loop_ != nullptr) return *loop_;
  if (!own_loop_) own_loop_ = std::make_shared<EventLoop>();
  return *own_loop_;
}

void LinkClock::before_pause() const {
  if (before_pause_) before_pause_();
}

void LinkClock::sleep(std::chrono::microseconds length) const {
  if (sharing_ != nullptr && sharing_->pause(length, [this] { before_pause(); })) return;
  sleep_own(length, true);
}

void LinkClock::settle(std::chrono::microseconds length) const {
  if (sharing_ != nullptr && sharing_->settle_pause(length, [this] { before_pause(); })) return;
  sleep_own(length, true);
}

void LinkClock::sleep_through(std::chrono::microseconds length) const {
  if (sharing_ != nullptr && sharing_->pause(length, {})) return;
  sleep_own(length, false);
}

void LinkClock::sleep_own(std::chrono::microseconds length, bool act_on_signals) const {
  if (sleep_) return sleep_(length);
  // To an absolute end, so that a sleep cut short by a signal still ends on time.
  EventLoop& waits = loop();
  const EventLoop::Work act = [this] { before_pause(); };
  waits.run_until(waits.now() + length, act_on_signals ? act : EventLoop::Work{});
}

}  // namespace tq27
