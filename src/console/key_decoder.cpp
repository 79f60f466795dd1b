#include "console/key_decoder.h"

#include <cstdlib>
#include <string>

#include "console/keys.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;

constexpr char escape = '\x1b';
// No key sequence is this long; a longer one is dropped up to its final byte.
constexpr std::size_t longest_sequence = 32;
constexpr auto fallback_escape_delay = 100ms;
constexpr long longest_escape_delay_ms = 10000;

namespace scan {
constexpr unsigned char f1 = 59;  // F1-F10 are 59-68
constexpr unsigned char f11 = 133;
constexpr unsigned char f12 = 134;
constexpr unsigned char home = 71;
constexpr unsigned char up = 72;
constexpr unsigned char page_up = 73;
constexpr unsigned char left = 75;
constexpr unsigned char right = 77;
constexpr unsigned char end = 79;
constexpr unsigned char down = 80;
constexpr unsigned char page_down = 81;
constexpr unsigned char insert = 82;
constexpr unsigned char del = 83;
}  // namespace scan

// The PC scan code of each letter key, a to z.
constexpr unsigned char letter_scan_codes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a-m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n-z
};

std::string function_key(int n) {  // n = 1..12
  if (n == 11) return extended_key(scan::f11);
  if (n == 12) return extended_key(scan::f12);
  return extended_key(static_cast<unsigned char>(scan::f1 + n - 1));
}

bool is_parameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

std::optional<std::string> alt_letter(unsigned char c) {
  if (c >= 'a' && c <= 'z') return extended_key(letter_scan_codes[c - 'a']);
  if (c >= 'A' && c <= 'Z') return extended_key(letter_scan_codes[c - 'A']);
  return std::nullopt;
}

// The keys that xterm-like terminals end with a letter, modifiers or not: Esc [ A, Esc O A,
// Esc [ 1 ; 5 A.
std::optional<std::string> letter_final_key(unsigned char final) {
  switch (final) {
    case 'A': return extended_key(scan::up);
    case 'B': return extended_key(scan::down);
    case 'C': return extended_key(scan::right);
    case 'D': return extended_key(scan::left);
    case 'H': return extended_key(scan::home);
    case 'F': return extended_key(scan::end);
    case 'P': return function_key(1);
    case 'Q': return function_key(2);
    case 'R': return function_key(3);
    case 'S': return function_key(4);
    default: return std::nullopt;
  }
}

// Esc [ n ~ (rxvt also ends them with $ ^ @ for Shift, Ctrl, Ctrl+Shift).
std::optional<std::string> numbered_key(int n) {
  switch (n) {
    case 1: case 7: return extended_key(scan::home);
    case 2: return extended_key(scan::insert);
    case 3: return extended_key(scan::del);
    case 4: case 8: return extended_key(scan::end);
    case 5: return extended_key(scan::page_up);
    case 6: return extended_key(scan::page_down);
    case 11: case 12: case 13: case 14: case 15: return function_key(n - 10);
    case 17: case 18: case 19: case 20: case 21: return function_key(n - 11);
    case 23: return function_key(11);
    case 24: return function_key(12);
    default: return std::nullopt;
  }
}

std::optional<std::string> csi_key(std::string_view parameters, unsigned char final) {
  // Private sequences (Esc [ ? ..., Esc [ < ...) are answers and mouse reports, not keys.
  if (!parameters.empty() && (parameters[0] < '0' || parameters[0] > ';')) return std::nullopt;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    int n = 0;
    std::size_t i = 0;
    for (; i < parameters.size() && parameters[i] >= '0' && parameters[i] <= '9'; ++i) {
      n = n * 10 + (parameters[i] - '0');
      if (n > 1000) return std::nullopt;
    }
    if (i == 0) return std::nullopt;
    return numbered_key(n);
  }
  return letter_final_key(final);
}

// The result of looking at a sequence begun with Esc.
struct Parsed {
  bool complete = false;           // false: more bytes (or the delay) are needed
  std::size_t used = 0;            // bytes of the sequence taken; the rest is read anew
  std::optional<std::string> key;  // nothing: swallowed
};

Parsed incomplete() { return {}; }
Parsed done(std::size_t used, std::optional<std::string> key = std::nullopt) {
  return {true, used, std::move(key)};
}

// Esc O ...: xterm's F1-F4 and cursor keys in application mode, and the keypad.
Parsed parse_ss3(std::string_view s) {
  std::size_t i = 2;
  while (i < s.size() && is_parameter(static_cast<unsigned char>(s[i]))) ++i;
  if (i == s.size()) return incomplete();
  const auto c = static_cast<unsigned char>(s[i]);
  if (!is_final(c)) {
    // Esc O then something that ends no sequence: it was Alt+Shift+O.
    if (i == 2) return done(2, alt_letter('O'));
    return done(i);
  }
  if (c == 'M') return done(i + 1, std::string(keys::enter));
  if (c >= 'j' && c <= 'y') {
    constexpr std::string_view keypad = "*+,-./0123456789";
    return done(i + 1, std::string(1, keypad[c - 'j']));
  }
  return done(i + 1, letter_final_key(c));
}

// Esc [ ...: the control sequences of xterm, tmux, screen and rxvt; Esc [ [ A..E of the Linux
// console.
Parsed parse_csi(std::string_view s) {
  if (s.size() < 3) return incomplete();
  if (s[2] == '[') {
    if (s.size() < 4) return incomplete();
    const auto c = static_cast<unsigned char>(s[3]);
    if (c >= 'A' && c <= 'E') return done(4, function_key(c - 'A' + 1));
    return done(is_final(c) ? 4 : 3);
  }
  std::size_t i = 2;
  while (i < s.size() && is_parameter(static_cast<unsigned char>(s[i]))) ++i;
  const std::size_t parameters_end = i;
  while (i < s.size() && is_intermediate(static_cast<unsigned char>(s[i])) && s[i] != '$') ++i;
  if (i == s.size()) return incomplete();
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == '$' || is_final(c)) {
    if (parameters_end != i && c != '$') return done(i + 1);  // intermediates: not a key
    return done(i + 1, csi_key(s.substr(2, parameters_end - 2), c));
  }
  return done(i);  // broken off by a byte that belongs to no sequence
}

Parsed parse_escape(std::string_view s) {
  if (s.size() < 2) return incomplete();
  const auto c = static_cast<unsigned char>(s[1]);
  if (c == static_cast<unsigned char>(escape)) return done(1, std::string(1, escape));
  if (c == '[') return parse_csi(s);
  if (c == 'O') return parse_ss3(s);
  if (auto key = alt_letter(c)) return done(2, std::move(key));
  if (c >= '1' && c <= '4') return done(2, function_key(c - '0'));
  if (c >= 0x80) return done(1);  // Alt with a non-ASCII character: the character is ignored
  return done(2);                 // Alt with anything else: no key of ours
}

// What a sequence left unfinished by time is.
std::optional<std::string> timed_out(std::string_view s) {
  if (s == "\x1b") return std::string(1, escape);
  if (s == "\x1bO") return alt_letter('O');
  return std::nullopt;
}

}  // namespace

KeyDecoder::KeyDecoder(std::chrono::milliseconds escape_delay) : escape_delay_(escape_delay) {}

std::chrono::milliseconds KeyDecoder::default_escape_delay() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return fallback_escape_delay;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || ms < 0 || ms > longest_escape_delay_ms) return fallback_escape_delay;
  return std::chrono::milliseconds(ms);
}

std::vector<std::string> KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
  std::vector<std::string> keys = expire(now);
  for (char c : bytes) {
    pending_since_ = now;
    take_byte(static_cast<unsigned char>(c), keys);
  }
  return keys;
}

std::vector<std::string> KeyDecoder::expire(Clock::time_point now) {
  std::vector<std::string> keys;
  if ((pending_.empty() && !skipping_) || now - pending_since_ < escape_delay_) return keys;
  if (auto key = timed_out(pending_)) keys.push_back(std::move(*key));
  pending_.clear();
  skipping_ = false;
  return keys;
}

std::optional<std::chrono::milliseconds> KeyDecoder::pending_for(Clock::time_point now) const {
  if (pending_.empty() && !skipping_) return std::nullopt;
  const auto left = escape_delay_ - (now - pending_since_);
  if (left <= Clock::duration::zero()) return std::chrono::milliseconds(0);
  return std::chrono::ceil<std::chrono::milliseconds>(left);
}

void KeyDecoder::reset() {
  pending_.clear();
  skipping_ = false;
  after_cr_ = false;
}

void KeyDecoder::take_byte(unsigned char byte, std::vector<std::string>& keys) {
  if (skipping_) {
    if (is_parameter(byte) || is_intermediate(byte)) return;
    skipping_ = false;
    if (is_final(byte)) return;
  }
  if (!pending_.empty()) {
    pending_ += static_cast<char>(byte);
    advance_sequence(keys);
    return;
  }
  take_plain(byte, keys);
}

void KeyDecoder::take_plain(unsigned char byte, std::vector<std::string>& keys) {
  const bool after_cr = after_cr_;
  after_cr_ = byte == '\r';
  if (byte == '\r') {
    keys.push_back(keys::enter);
  } else if (byte == '\n') {
    if (!after_cr) keys.push_back(keys::enter);  // a terminal that sends CR LF: one Enter
  } else if (byte == 127 || byte == 8) {
    keys.push_back("\x08");
  } else if (byte == 0) {
    // A key of its own, never the start of a sequence: joined with the next byte, Ctrl+Space
    // then "-" would be Alt X.
    keys.push_back(keys::ctrl_space);
  } else if (byte == static_cast<unsigned char>(escape)) {
    pending_.assign(1, escape);
  } else if (byte >= 0x80) {
    // Parts of UTF-8 characters: no key of ours.
  } else {
    keys.emplace_back(1, static_cast<char>(byte));
  }
}

void KeyDecoder::advance_sequence(std::vector<std::string>& keys) {
  const Parsed parsed = parse_escape(pending_);
  if (!parsed.complete) {
    if (pending_.size() > longest_sequence) {
      pending_.clear();
      skipping_ = true;
    }
    return;
  }
  if (parsed.key) keys.push_back(*parsed.key);
  const std::string rest = pending_.substr(parsed.used);
  pending_.clear();
  for (char c : rest) take_byte(static_cast<unsigned char>(c), keys);
}

}  // namespace tq27
