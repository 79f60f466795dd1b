/*
 * Plays a fixed list of keys to the program. read_input hands over the next key once due says its
 * time has come; otherwise it turns the program's event loop until that key, the timeout or a
 * wake, then looks once more. next_ marks how far the list has been taken.
 */
#include "sim_terminal.h"

#include <algorithm>

#include "base/failure.h"

namespace tq27::simulation {

SimTerminal::SimTerminal(World& world, EventLoop& loop, std::vector<TypedKey> keys)
    : world_(world), loop_(loop), keys_(std::move(keys)), last_taken_(world.now()) {}

bool SimTerminal::took(const std::string& name) const {
  for (std::size_t i = 0; i < next_; ++i) {
    if (keys_[i].name == name) return true;
  }
  return false;
}

std::optional<TimePoint> SimTerminal::due() const {
  if (next_ >= keys_.size()) return std::nullopt;
  const TypedKey& key = keys_[next_];
  if (key.after_wait && !first_wait_) return std::nullopt;
  // With a first wait at 500 ms and a delay of 200 ms the key is due at 700 ms; not_before can
  // only make it later.
  const TimePoint from = key.after_wait ? *first_wait_ : last_taken_;
  return std::max(from + key.delay, key.not_before);
}

std::string SimTerminal::read_input(int timeout_ms) {
  // A call with timeout 0 only looks, so it does not start the time of an after_wait key.
  if (timeout_ms != 0 && !first_wait_) first_wait_ = world_.now();
  auto key_now = [this]() -> std::string {
    const auto at = due();
    if (!at || *at > world_.now()) return {};
    const TypedKey& key = keys_[next_++];
    last_taken_ = world_.now();
    first_wait_.reset();
    typed_ += key.name + " at " + std::to_string(run_ms(world_.now())) + " ms; ";
    return key.bytes;
  };
  if (std::string bytes = key_now(); !bytes.empty() || timeout_ms == 0) return bytes;
  const auto at = due();
  if (!at && timeout_ms < 0) {
    // Nothing more will be typed, and the program would wait for ever.
    throw Terminated{0};
  }
  TimePoint until = at ? *at : world_.now() + std::chrono::milliseconds(timeout_ms);
  if (timeout_ms > 0) until = std::min(until, world_.now() + std::chrono::milliseconds(timeout_ms));
  // The wake descriptor only ends the wait; the console serves what woke it.
  if (wake_fd_ >= 0) loop_.watch(wake_fd_, [] {});
  loop_.run_once(until);
  if (wake_fd_ >= 0) loop_.forget(wake_fd_);
  return key_now();
}

}  // namespace tq27::simulation
