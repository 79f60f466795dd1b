/*
 * Turns arbitrary bytes into printable ASCII in two forms, and reads the stricter form back. Both
 * forms share one loop and differ only in the test for bytes that are kept. The way back uses the
 * stricter test, so a bare comma, which printable() leaves alone, makes unescaped() fail.
 */
#include "raw_text.h"

#include <cstdio>

namespace tq27 {
namespace {

bool stands_for_itself(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '{' && byte != '}' &&
         byte != ',' && byte != '"';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

namespace {

// kept has to refuse the backslash, or a literal one could not be told from the start of an
// escape.
std::string escape(std::string_view bytes, bool (*kept)(unsigned char)) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (kept(byte)) {
      text += c;
    } else if (c == '\\') {
      text += "\\\\";
    } else {
      // Room for four characters and the closing NUL. The byte is unsigned, so 0x9B gives \x9B
      // rather than a sign-extended, longer number.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    }
  }
  return text;
}

}  // namespace

std::string escaped(std::string_view bytes) { return escape(bytes, stands_for_itself); }

std::string printable(std::string_view bytes) {
  return escape(bytes, [](unsigned char byte) { return byte >= 0x20 && byte < 0x7f && byte != '\\'; });
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (stands_for_itself(byte)) {
      bytes += text[i];
      continue;
    }
    if (text[i] != '\\' || i + 1 >= text.size()) return std::nullopt;
    if (text[i + 1] == '\\') {
      bytes += '\\';
      i += 1;
      continue;
    }
    // i + 3 is the place of the second digit, so a text ending in "\x4" is refused before anything
    // past its end is read.
    if (text[i + 1] != 'x' || i + 3 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 2]);
    const int low = hex_value(text[i + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return bytes;
}

}  // namespace tq27
