#include "base/event_loop.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace tq27 {
namespace {

std::optional<std::vector<int>> wait_readable(const std::vector<int>& fds,
                                              std::optional<std::chrono::nanoseconds> length) {
  std::vector<pollfd> polled;
  polled.reserve(fds.size());
  for (const int fd : fds) polled.push_back({fd, POLLIN, 0});
  timespec limit{};
  if (length) {
    const auto rest = std::max(*length, std::chrono::nanoseconds::zero());
    limit.tv_sec = static_cast<time_t>(rest.count() / 1000000000);
    limit.tv_nsec = static_cast<long>(rest.count() % 1000000000);
  }
  if (::ppoll(polled.data(), polled.size(), length ? &limit : nullptr, nullptr) < 0) {
    if (errno == EINTR) return std::nullopt;
    return std::vector<int>{};
  }
  std::vector<int> readable;
  for (const pollfd& one : polled) {
    if (one.revents != 0) readable.push_back(one.fd);
  }
  return readable;
}

}  // namespace

EventLoop::EventLoop(Waiter waiter) : waiter_(std::move(waiter)) {
  if (!waiter_.now) waiter_.now = [] { return Clock::now(); };
  if (!waiter_.wait) waiter_.wait = wait_readable;
}

void EventLoop::watch(int fd, Work work) { watched_[fd] = {std::move(work), turns_}; }

void EventLoop::forget(int fd) { watched_.erase(fd); }

EventLoop::StepId EventLoop::after_each_wait(Work step) {
  const StepId id = next_step_id_++;
  after_wait_.emplace(id, std::move(step));
  return id;
}

EventLoop::TimerId EventLoop::add_timer(TimePoint at, Work fire) {
  const TimerId id = next_timer_id_++;
  timers_.emplace(std::pair{at, id}, std::move(fire));
  timer_times_.emplace(id, at);
  return id;
}

void EventLoop::cancel_timer(TimerId id) {
  const auto found = timer_times_.find(id);
  if (found == timer_times_.end()) return;
  timers_.erase({found->second, id});
  timer_times_.erase(found);
}

std::optional<EventLoop::TimePoint> EventLoop::next_timer() const {
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

EventLoop::Woke EventLoop::run_once(std::optional<TimePoint> until) {
  const std::uint64_t turn = ++turns_;
  const TimerId first_new = next_timer_id_;
  std::optional<TimePoint> end = until;
  if (const auto timer = next_timer(); timer && (!end || *timer < *end)) end = timer;
  std::optional<std::chrono::nanoseconds> length;
  if (end) length = std::max(*end - now(), Clock::duration::zero());
  std::vector<int> fds;
  fds.reserve(watched_.size());
  for (const auto& [fd, watched] : watched_) fds.push_back(fd);
  const std::optional<std::vector<int>> readable = waiter_.wait(fds, length);
  if (!readable) return Woke::interrupted;
  for (const int fd : *readable) {
    const auto found = watched_.find(fd);
    // Forgotten by an earlier descriptor's work, or watched anew since the wait began.
    if (found == watched_.end() || found->second.since >= turn) continue;
    // A copy: the work may forget its own descriptor.
    const Work work = found->second.work;
    work();
  }
  fire_due_timers(first_new);
  std::vector<StepId> steps;
  for (const auto& [id, step] : after_wait_) steps.push_back(id);
  for (const StepId id : steps) {
    const auto found = after_wait_.find(id);
    if (found == after_wait_.end()) continue;
    const Work step = found->second;
    step();
  }
  return Woke::served;
}

void EventLoop::fire_due_timers(TimerId first_new) {
  const TimePoint at = now();
  // Those due now and set before this turn's work; one that work sets waits for the next turn.
  std::vector<TimerId> due;
  for (const auto& [key, fire] : timers_) {
    if (key.first > at) break;
    if (key.second < first_new) due.push_back(key.second);
  }
  for (const TimerId id : due) {
    const auto found = timer_times_.find(id);
    if (found == timer_times_.end()) continue;  // cancelled by an earlier timer's work
    const auto timer = timers_.find({found->second, id});
    const Work fire = std::move(timer->second);
    timers_.erase(timer);
    timer_times_.erase(found);
    fire();
  }
}

void EventLoop::run_until(TimePoint end, const Work& on_interrupt,
                          const std::function<bool()>& stop) {
  while (now() < end) {
    if (run_once(end) == Woke::interrupted) {
      if (on_interrupt) on_interrupt();
      continue;
    }
    if (stop && stop()) return;
  }
}

void Timer::set(EventLoop::TimePoint at) {
  if (at_ == at && id_) return;
  cancel();
  // The loop forgets a timer as it fires it; so does its owner.
  id_ = loop_.add_timer(at, [this] {
    id_.reset();
    at_.reset();
    fire_();
  });
  at_ = at;
}

void Timer::cancel() {
  if (id_) loop_.cancel_timer(*id_);
  id_.reset();
  at_.reset();
}

}  // namespace tq27
