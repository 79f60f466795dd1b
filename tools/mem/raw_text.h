#pragma once
// Bytes of a radio answer as printable ASCII, and back: for a table cell that must carry any
// byte through a spreadsheet, and for a terminal that must never see a control code.
// Printable ASCII stands for itself except "\", "{", "}", "," and the double quote, so that an
// escaped text never needs quoting in a CSV cell; "\" is written "\\" and every other byte
// "\xHH" (two upper-case hexadecimal digits).

#include <optional>
#include <string>
#include <string_view>

namespace tq27 {

std::string escaped(std::string_view bytes);

// For a message on the terminal: the same escape, but commas, quotes and braces stand for
// themselves.
std::string printable(std::string_view bytes);

// The bytes an escaped text stands for; nullopt for a "\" not followed by "\" or "x" and two
// hexadecimal digits, for a byte that escaped() writes as "\xHH".
std::optional<std::string> unescaped(std::string_view text);

}  // namespace tq27
