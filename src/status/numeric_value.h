#pragma once
// Reading the number an operator typed, and turning a frequency entry in kHz into the eight
// digits of hertz that the radio's set-frequency command carries.

#include <optional>
#include <string>
#include <string_view>

namespace tq27 {

// The number the text begins with: blanks, tabs, line feeds and carriage returns are skipped
// wherever they stand; then an optional sign, digits with an optional point and an optional
// exponent (E or D, either case, optional sign, digits). "&H" starts a hexadecimal integer,
// "&" or "&O" an octal one. Reading stops at the first character that cannot continue the
// number; a text with no number in front gives 0. nullopt: the number lies beyond the range of
// double precision.
std::optional<double> numeric_value(std::string_view text);

// The eight characters of hertz for a typed entry in kHz: the entry and the entry times 1000
// pass through single precision, 1,000,000,000 is added and the sum, rounded to the nearest
// whole number (ties to even), is written as decimal text of which the right-most 8 characters
// are kept. nullopt when the entry lies beyond the limits: the number beyond double precision,
// the entry or the product beyond single precision, or the sum outside 32 bits.
std::optional<std::string> hz_digits(std::string_view frequency_text);

}  // namespace tq27
