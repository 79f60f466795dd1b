#include "rigctl/arguments.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tq27::rigctl {
namespace {

// from_chars takes a "-" but not a "+".
std::string_view without_plus(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

template <typename Number>
std::optional<Number> read_whole_text(std::string_view text) {
  text = without_plus(text);
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<long long> whole_hertz(std::string_view text) {
  const auto value = read_whole_text<double>(text);
  if (!value || !std::isfinite(*value) || *value < 0.0 || *value > 1e12) return std::nullopt;
  // Hamlib's Kenwood backends write the whole hertz and drop the fraction.
  return static_cast<long long>(*value);
}

std::optional<long long> whole_number(std::string_view text) {
  return read_whole_text<long long>(text);
}

}  // namespace tq27::rigctl
