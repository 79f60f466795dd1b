#pragma once
// The operator at the keyboard, simulated: the keys of a run's screen changes, each typed a
// while after the one before (or after the program first waits for it, for a key a screen
// waits for), in the world's time. A wait for a key is a turn of the program's event loop (as
// the real terminal's is), until the next key is due at the latest: the world's clock moves in
// the loop's wait.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/event_loop.h"
#include "console/terminal.h"
#include "sim_world.h"

namespace tq27::simulation {

struct TypedKey {
  std::string bytes;  // as a terminal sends it
  Duration delay;     // after the key before, or after the program first waits once it was taken
  bool after_wait = false;
  TimePoint not_before{};
  std::string name;  // "Alt D", for a report
};

class SimTerminal : public Terminal {
 public:
  // loop: the program's, on the world's clock.
  SimTerminal(World& world, EventLoop& loop, std::vector<TypedKey> keys);

  void show(const ScreenModel&, bool) override {}
  std::string read_input(int timeout_ms) override;
  void wake_also_on(int fd) override { wake_fd_ = fd; }
  bool output_redirected() const override { return false; }

  bool all_typed() const { return next_ >= keys_.size(); }
  // The keys typed so far, with their times, for a report.
  std::string typed() const { return typed_; }
  // Whether the program took a key of this name ("Alt S").
  bool took(const std::string& name) const;

 private:
  std::optional<TimePoint> due() const;

  World& world_;
  EventLoop& loop_;
  std::vector<TypedKey> keys_;
  std::size_t next_ = 0;
  TimePoint last_taken_;
  std::optional<TimePoint> first_wait_;  // since the key before was taken
  int wake_fd_ = -1;
  std::string typed_;
};

}  // namespace tq27::simulation
