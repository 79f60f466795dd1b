/*
 * Plays a random operator from a queue of timed actions. The constructor lays down the first plan,
 * and act() makes a new one as soon as the queue runs out, so next_due() can read the front
 * without a check. Since a plan is added only to an empty queue, and each plan is built in time
 * order, the queue stays sorted.
 */
#include "demo_operator.h"

#include <algorithm>

namespace tq27sim {

using std::chrono::milliseconds;

DemoOperator::DemoOperator(TimePoint start, unsigned seed) : random_(seed) { plan(start); }

TimePoint DemoOperator::next_due() const { return pending_.front().at; }

void DemoOperator::plan(TimePoint after) {
  const TimePoint at = after + milliseconds(std::uniform_int_distribution<int>(2000, 5000)(random_));
  switch (std::uniform_int_distribution<int>(0, 2)(random_)) {
    case 0: {  // a spin of the dial: a dozen steps, up or down
      // One step size and direction serve the whole spin: a draw of 7 with the downward sign gives
      // twelve moves of -70 Hz, 840 Hz in all, spread over 1.32 seconds.
      const std::int64_t step = std::uniform_int_distribution<int>(1, 20)(random_) * 10 *
                                (std::uniform_int_distribution<int>(0, 1)(random_) ? 1 : -1);
      for (int i = 0; i < 12; ++i) pending_.push_back({at + milliseconds(120 * i), Kind::dial, step});
      break;
    }
    case 1: {  // a short over
      pending_.push_back({at, Kind::key_down});
      pending_.push_back(
          {at + milliseconds(std::uniform_int_distribution<int>(1200, 3000)(random_)), Kind::key_up});
      break;
    }
    default: {
      static constexpr char modes[] = {'1', '2', '3', '5'};
      pending_.push_back({at, Kind::mode, 0, modes[std::uniform_int_distribution<int>(0, 3)(random_)]});
      break;
    }
  }
}

bool DemoOperator::act(TimePoint now, RadioModel& radio) {
  bool changed = false;
  while (!pending_.empty() && pending_.front().at <= now) {
    // Copied, because the erase removes the element and the action is still needed to carry it out
    // and to time the next plan.
    const Action action = pending_.front();
    pending_.erase(pending_.begin());
    switch (action.kind) {
      case Kind::dial:
        if (!radio.state().lock) {
          // Stay on the HF bands the radio covers.
          const auto hz = static_cast<std::int64_t>(radio.state().vfo_a);
          if (hz + action.hz >= 100'000 && hz + action.hz <= 30'000'000) {
            radio.turn_dial('A', action.hz);
            changed = true;
          }
        }
        break;
      case Kind::key_down:
      case Kind::key_up:
        radio.set_transmit(action.kind == Kind::key_down);
        changed = true;
        break;
      case Kind::mode:
        changed = radio.state().mode != action.mode;
        radio.set_mode(action.mode);
        break;
    }
    // Planned from the action's own time, not from now, so a late call does not shift the
    // schedule; the loop then also catches up on new actions already due.
    if (pending_.empty()) plan(action.at);
  }
  return changed;
}

}  // namespace tq27sim
