#include "status/numeric_value.h"

#include <locale.h>
#include <stdlib.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "link/messages.h"

namespace tq27 {
namespace {

constexpr int end_of_text = -1;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks the typed text, passing over blanks wherever they stand, also between digits.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The next character that is not a blank, as an unsigned byte, or end_of_text.
  int peek() {
    while (position_ < text_.size() && is_blank(text_[position_])) ++position_;
    if (position_ == text_.size()) return end_of_text;
    return static_cast<unsigned char>(text_[position_]);
  }
  void advance() { ++position_; }
  // Takes the next character when it is one of `accepted`.
  bool take(std::string_view accepted) {
    const int c = peek();
    if (c == end_of_text || accepted.find(static_cast<char>(c)) == std::string_view::npos) {
      return false;
    }
    advance();
    return true;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

bool is_digit_in_base(int c, int base) {
  if (c >= '0' && c <= '9') return c - '0' < base;
  if (base == 16) return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return false;
}

std::string take_digits(Reader& reader, int base) {
  std::string digits;
  while (is_digit_in_base(reader.peek(), base)) {
    digits += static_cast<char>(reader.peek());
    reader.advance();
  }
  return digits;
}

// strtod in the "C" locale, whatever locale the terminal set: "." is always the point, and
// hexadecimal floating texts are read exactly, rounded once.
double c_locale_strtod(const std::string& text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

std::optional<double> checked(double value) {
  if (std::isinf(value)) return std::nullopt;
  return value;
}

// Octal digits as hexadecimal ones, so that strtod can round the whole integer once.
std::string octal_as_hexadecimal(const std::string& octal) {
  std::string bits;
  for (char digit : octal) {
    const int d = digit - '0';
    bits += (d & 4) ? '1' : '0';
    bits += (d & 2) ? '1' : '0';
    bits += (d & 1) ? '1' : '0';
  }
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex;
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    int nibble = 0;
    for (std::size_t j = 0; j < 4; ++j) nibble = nibble * 2 + (bits[i + j] - '0');
    hex += "0123456789ABCDEF"[nibble];
  }
  return hex;
}

std::optional<double> read_based_integer(Reader& reader) {
  std::string hex;
  if (reader.take("Hh")) {
    hex = take_digits(reader, 16);
  } else {
    reader.take("Oo");
    hex = octal_as_hexadecimal(take_digits(reader, 8));
  }
  if (hex.empty()) return 0.0;
  return checked(c_locale_strtod("0x" + hex + "p0"));
}

std::optional<double> read_decimal(Reader& reader) {
  std::string number;
  if (reader.take("-")) {
    number += '-';
  } else {
    reader.take("+");
  }
  const std::string whole = take_digits(reader, 10);
  std::string fraction;
  if (reader.take(".")) fraction = take_digits(reader, 10);
  if (whole.empty() && fraction.empty()) return 0.0;
  number += (whole.empty() ? "0" : whole) + "." + fraction;
  if (reader.take("EeDd")) {
    std::string exponent = "e";
    if (reader.take("-")) {
      exponent += '-';
    } else {
      reader.take("+");
    }
    const std::string digits = take_digits(reader, 10);
    // An exponent letter without digits ends the number before it.
    if (!digits.empty()) number += exponent + digits;
  }
  return checked(c_locale_strtod(number));
}

// The nearest single-precision value, ties to even; nullopt when that is beyond the largest
// finite one.
std::optional<double> to_single(double value) {
  // Half a unit in the last place above FLT_MAX: from here on the rounding goes to infinity.
  const double overflow_threshold = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
  if (std::fabs(value) >= overflow_threshold) return std::nullopt;
  if (std::fabs(value) > static_cast<double>(FLT_MAX)) {
    return value < 0 ? -static_cast<double>(FLT_MAX) : static_cast<double>(FLT_MAX);
  }
  return static_cast<double>(static_cast<float>(value));
}

// product + 1,000,000,000 taken exactly and rounded to the nearest whole number, ties to even.
// The sum of a single-precision product and 1e9 can need 54 bits, one more than double
// precision holds, so the fraction is kept apart from the whole part.
std::optional<std::int32_t> whole_sum(double product) {
  // Far enough outside that the sum cannot come back into 32 bits.
  if (!(std::fabs(product) < 4.0e9)) return std::nullopt;
  const double whole_part = std::trunc(product);
  const double fraction = product - whole_part;  // exact
  long long sum = 1'000'000'000LL + static_cast<long long>(whole_part);
  const bool odd = (sum % 2) != 0;
  if (fraction > 0.5 || (fraction == 0.5 && odd)) ++sum;
  if (fraction < -0.5 || (fraction == -0.5 && odd)) --sum;
  if (sum < std::numeric_limits<std::int32_t>::min() ||
      sum > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(sum);
}

}  // namespace

std::optional<double> numeric_value(std::string_view text) {
  Reader reader(text);
  if (reader.take("&")) return read_based_integer(reader);
  return read_decimal(reader);
}

std::optional<std::string> hz_digits(std::string_view frequency_text) {
  const auto number = numeric_value(frequency_text);
  if (!number) return std::nullopt;
  const auto value = to_single(*number);
  if (!value) return std::nullopt;
  // A single-precision value times 1000 is exact in double precision; one rounding follows.
  const auto product = to_single(*value * 1000.0);
  if (!product) return std::nullopt;
  const auto sum = whole_sum(*product);
  if (!sum) return std::nullopt;
  const std::string text = decimal_text(*sum);
  return text.size() <= 8 ? text : text.substr(text.size() - 8);
}

}  // namespace tq27
