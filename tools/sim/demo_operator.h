#pragma once
// A simulated operator at the front panel: every few seconds a spin of VFO A's dial, a short
// transmission or another mode, so the status screen shows a live radio.

#include <random>
#include <vector>

#include "radio_model.h"
#include "sim_clock.h"

namespace tq27sim {

class DemoOperator {
 public:
  explicit DemoOperator(TimePoint start, unsigned seed = 440);

  TimePoint next_due() const;
  // Does whatever is due by `now`; true when the radio changed.
  bool act(TimePoint now, RadioModel& radio);

 private:
  enum class Kind { dial, key_down, key_up, mode };
  struct Action {
    TimePoint at;
    Kind kind;
    std::int64_t hz = 0;
    char mode = '0';
  };
  void plan(TimePoint after);

  std::mt19937 random_;
  std::vector<Action> pending_;  // in time order
};

}  // namespace tq27sim
