#pragma once
// The key texts that the screens compare against: an ExtendedKey is NUL followed by the PC
// scan code.

#include <string>

namespace tq27 {

inline std::string extended_key(unsigned char scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

namespace keys {
inline const std::string alt_d = extended_key(32);
inline const std::string alt_m = extended_key(50);
inline const std::string alt_l = extended_key(38);
inline const std::string alt_x = extended_key(45);
inline const std::string alt_s = extended_key(31);
inline const std::string f1 = extended_key(59);
inline const std::string f2 = extended_key(60);
inline const std::string f3 = extended_key(61);
inline const std::string f4 = extended_key(62);
inline const std::string up = extended_key(72);
inline const std::string down = extended_key(80);
inline const std::string ctrl_space = extended_key(3);  // also Ctrl+@: the terminal's NUL
inline const std::string enter = "\r";
}  // namespace keys

}  // namespace tq27
