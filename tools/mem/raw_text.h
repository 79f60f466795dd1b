#pragma once
// Bytes of a radio answer as printable ASCII, and back: for a table cell that must carry any
// byte through a spreadsheet, and for a terminal that must never see a control code.
// Printable ASCII stands for itself except "\", "{" and "}"; "\" is written "\\" and every
// other byte "\xHH" (two upper-case hexadecimal digits).

#include <optional>
#include <string>
#include <string_view>

namespace tq27 {

std::string escaped(std::string_view bytes);

// The bytes an escaped text stands for; nullopt for a "\" not followed by "\" or "x" and two
// hexadecimal digits, for a "{" or "}", and for a byte outside printable ASCII.
std::optional<std::string> unescaped(std::string_view text);

}  // namespace tq27
