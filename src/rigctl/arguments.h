#pragma once
// The numbers in a client's arguments. Each text must be the number and nothing else.

#include <optional>
#include <string_view>

namespace tq27::rigctl {

// A frequency in Hz as Hamlib writes it ("7074000", "7074000.000000", "7.074e6"), its
// fraction dropped ("7074000.9" is 7074000); nothing for a negative one or one beyond 1 THz.
std::optional<long long> whole_hertz(std::string_view text);

// A whole number with an optional sign ("2400", "-1", "+0").
std::optional<long long> whole_number(std::string_view text);

}  // namespace tq27::rigctl
