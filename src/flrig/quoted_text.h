#pragma once
// What a fault quotes of a client's request (a method's name, a parameter, the parser's
// complaint), cut short, so that a huge request never makes a huge answer.

#include <cstddef>
#include <string>
#include <string_view>

namespace tq27::flrig {

inline constexpr std::size_t longest_quote = 100;

// The text, or its first longest_quote characters and "...".
inline std::string quoted_text(std::string_view text) {
  if (text.size() <= longest_quote) return std::string(text);
  return std::string(text.substr(0, longest_quote)) + "...";
}

}  // namespace tq27::flrig
