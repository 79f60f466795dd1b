#include "link/link_clock.h"

#include <time.h>

#include <cerrno>
#include <utility>

#include "link/line_sharing.h"

namespace tq27 {

LinkClock::LinkClock(Now now, Sleep sleep, std::function<void()> before_pause,
                     LineSharing* sharing)
    : now_(std::move(now)),
      sleep_(std::move(sleep)),
      before_pause_(std::move(before_pause)),
      sharing_(sharing) {}

LinkClock::Clock::time_point LinkClock::now() const { return now_ ? now_() : Clock::now(); }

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
  if (sleep_) {
    sleep_(length);
  } else {
    sleep_real(length, act_on_signals);
  }
}

// To an absolute deadline, so that a sleep cut short by a signal still ends on time.
void LinkClock::sleep_real(std::chrono::microseconds length, bool act_on_signals) const {
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  const long long total_ns = deadline.tv_nsec + static_cast<long long>(length.count()) * 1000;
  deadline.tv_sec += static_cast<time_t>(total_ns / 1000000000);
  deadline.tv_nsec = static_cast<long>(total_ns % 1000000000);
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    if (act_on_signals) before_pause();
  }
}

}  // namespace tq27
