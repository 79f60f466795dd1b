#pragma once
// The simulation's one clock and everything that happens in it besides the program: the
// clients act at their own times and the radio's bytes arrive at theirs, and the program's
// waits (the link's sleeps, the server's waits, the key waits, a drain) are where the clock
// moves. Nothing sleeps for real.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace tq27::simulation {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Duration = Clock::duration;

// Something in the world that acts at times of its own: a client.
class Actor {
 public:
  virtual ~Actor() = default;
  // When it next acts of itself; nullopt: only when it hears from the program.
  virtual std::optional<TimePoint> next_due() const = 0;
  // Its action at `now` (next_due has come).
  virtual void act(TimePoint now) = 0;
  // Takes what the program sent it by `now`; may act on it at once.
  virtual void hear(TimePoint now) = 0;
};

class World {
 public:
  // The clock starts far from zero so that no time in the run is the clock's epoch.
  World() : now_(TimePoint{} + std::chrono::hours(1)) {}

  TimePoint now() const { return now_; }
  void add(Actor& actor) { actors_.push_back(&actor); }

  // Moves the clock to `until`, the actors acting at their times on the way. With a
  // wake_fd (>= 0) it comes back at the first moment that descriptor is readable.
  void run_until(TimePoint until, int wake_fd = -1) {
    run_until(until, wake_fd >= 0 ? std::vector<int>{wake_fd} : std::vector<int>{});
  }
  void run_for(Duration length, int wake_fd = -1) { run_until(now_ + length, wake_fd); }
  // As run_until, coming back when one of wake_fds is readable; those are returned.
  std::vector<int> run_until(TimePoint until, const std::vector<int>& wake_fds);

  // How many waits the program made.
  std::uint64_t waits() const { return waits_; }

 private:
  void hear_all();
  static bool readable(int fd);
  static std::vector<int> readable(const std::vector<int>& fds);

  TimePoint now_;
  std::vector<Actor*> actors_;
  std::uint64_t waits_ = 0;
  // Waits in a row that came back at once on a readable descriptor, at one time: a program
  // that never takes what is ready must not hold the clock still for ever.
  int still_returns_ = 0;
};

}  // namespace tq27::simulation

namespace tq27::simulation {

// A time of the run as milliseconds since the world's start.
inline long long run_ms(TimePoint at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch() -
                                                               std::chrono::hours(1))
      .count();
}

}  // namespace tq27::simulation
