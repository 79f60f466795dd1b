#pragma once
// Turns the terminal's bytes into key texts: plain characters, and the escape sequences of
// xterm, tmux, screen, the Linux console and rxvt into ExtendedKeys (NUL + PC scan code).
// Pure: the bytes and the time they arrived are passed in, so a lone Esc can be told from the
// start of a sequence, also when a sequence is split across reads.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq27 {

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // escape_delay: how long an Esc waits for the rest of a sequence before it is a key itself.
  explicit KeyDecoder(std::chrono::milliseconds escape_delay = default_escape_delay());

  // Feeds bytes that arrived at `now`; returns the keys they complete, oldest first.
  std::vector<std::string> feed(std::string_view bytes, Clock::time_point now);
  // Keys that time alone completes (a lone Esc once the delay has passed).
  std::vector<std::string> expire(Clock::time_point now);
  // How long until expire() could complete a key; nullopt when nothing is pending.
  std::optional<std::chrono::milliseconds> pending_for(Clock::time_point now) const;

  // ESCDELAY from the environment when the user set it, else a short delay.
  static std::chrono::milliseconds default_escape_delay();

 private:
  std::chrono::milliseconds escape_delay_;
  std::string pending_;
  Clock::time_point pending_since_{};
};

}  // namespace tq27
