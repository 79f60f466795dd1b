#include "sim_world.h"

#include <poll.h>

#include <algorithm>

namespace tq27::simulation {
namespace {

// After this many waits in a row that moved no time, the next one moves the clock a little.
constexpr int most_still_returns = 1000;
constexpr Duration nudge_of_time = std::chrono::microseconds(10);

}  // namespace

bool World::readable(int fd) {
  pollfd look{fd, POLLIN, 0};
  return ::poll(&look, 1, 0) == 1;
}

void World::hear_all() {
  for (Actor* actor : actors_) actor->hear(now_);
}

std::vector<int> World::readable(const std::vector<int>& fds) {
  std::vector<int> ready;
  for (const int fd : fds) {
    if (readable(fd)) ready.push_back(fd);
  }
  return ready;
}

std::vector<int> World::run_until(TimePoint until, const std::vector<int>& wake_fds) {
  ++waits_;
  // What the program sent before this wait is heard at the time it was sent.
  hear_all();
  if (std::vector<int> ready = readable(wake_fds); !ready.empty()) {
    if (++still_returns_ < most_still_returns || until <= now_) return ready;
    until = std::min(until, now_ + nudge_of_time);
  }
  still_returns_ = 0;
  for (;;) {
    TimePoint next = until;
    for (const Actor* actor : actors_) {
      if (const auto due = actor->next_due()) next = std::min(next, std::max(*due, now_));
    }
    now_ = std::max(now_, next);
    for (Actor* actor : actors_) {
      const auto due = actor->next_due();
      if (due && *due <= now_) actor->act(now_);
    }
    hear_all();
    if (std::vector<int> ready = readable(wake_fds); !ready.empty()) return ready;
    if (now_ >= until) return {};
  }
}

}  // namespace tq27::simulation
