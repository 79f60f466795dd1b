#pragma once
// The amateur bands the TS-440S transmits on, as Hamlib's model of the radio lists them: every
// mode but AM at 5 to 200 W, AM at 2 to 110 W.

#include <string_view>

namespace tq27::rigctl {

struct Band {
  std::string_view from_hz;
  std::string_view to_hz;
};

inline constexpr Band transmit_bands[] = {
    {"1800000", "1999999"},   {"3500000", "3999999"},   {"7000000", "7300000"},
    {"10100000", "10150000"}, {"14000000", "14350000"}, {"18068000", "18168000"},
    {"21000000", "21450000"}, {"24890000", "24990000"}, {"28000000", "29700000"}};

// Hamlib's bits of the modes: AM CW USB LSB RTTY FM, and the same without AM.
inline constexpr std::string_view all_modes = "0x3f";
inline constexpr std::string_view modes_but_am = "0x3e";
inline constexpr std::string_view am_only = "0x1";

}  // namespace tq27::rigctl
