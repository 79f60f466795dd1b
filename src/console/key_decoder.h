#pragma once
// Turns the terminal's bytes into key texts: plain characters, and the escape sequences of
// xterm, tmux, screen, the Linux console and rxvt into ExtendedKeys (NUL + PC scan code).
// Pure: the bytes and the time they arrived are passed in, so a lone Esc can be told from the
// start of a sequence, also when a sequence is split across reads.
//
// What comes out: printable ASCII as itself; Enter (byte 13, or a lone 10) as "\r"; Backspace
// (127 or 8) as "\x08"; other control bytes as themselves (Ctrl+C is "\x03"); a lone Esc as
// "\x1b"; Alt+letter (Esc letter, either case), F1-F12, the arrows, Home, End, PgUp, PgDn, Ins
// and Del as ExtendedKeys; Alt+1..Alt+4 as F1..F4, for desktop terminals that keep F1 for
// themselves; NUL (Ctrl+Space, Ctrl+@) as the ExtendedKey of scan code 3, as on a PC, and never
// joined with the byte after it. Sequences it does not know are swallowed whole; bytes 128-255
// (UTF-8 text, and Alt+letter of a terminal that sets the eighth bit) are ignored: the console
// asks the terminal to send Alt as Esc instead. Every key text is one byte, never NUL, or two
// bytes beginning with NUL.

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

  // Feeds bytes that arrived at `now`; returns the keys they complete, oldest first (a pending
  // Esc whose delay passed before `now` comes first).
  std::vector<std::string> feed(std::string_view bytes, Clock::time_point now);
  // Keys that time alone completes (a lone Esc once the delay has passed).
  std::vector<std::string> expire(Clock::time_point now);
  // How long until expire() could complete a key; nullopt when nothing is pending.
  std::optional<std::chrono::milliseconds> pending_for(Clock::time_point now) const;
  // Forgets a half-received sequence.
  void reset();

  // ESCDELAY from the environment when the user set it, else a short delay.
  static std::chrono::milliseconds default_escape_delay();

 private:
  void take_byte(unsigned char byte, std::vector<std::string>& keys);
  void take_plain(unsigned char byte, std::vector<std::string>& keys);
  void advance_sequence(std::vector<std::string>& keys);

  std::chrono::milliseconds escape_delay_;
  std::string pending_;             // a sequence begun: Esc first
  Clock::time_point pending_since_{};  // when its last byte arrived
  bool skipping_ = false;           // inside an over-long sequence, dropping it to its end
  bool after_cr_ = false;           // the last byte was 13: a 10 right after it is no key
};

}  // namespace tq27
