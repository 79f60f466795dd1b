#pragma once
// The keys as a terminal (xterm, tmux) sends them, for typing into the fake terminal.

#include <string>

namespace tq27::testing::terminal_keys {

inline const std::string f1 = "\x1bOP";
inline const std::string f2 = "\x1bOQ";
inline const std::string f3 = "\x1bOR";
inline const std::string f4 = "\x1bOS";
inline const std::string up = "\x1b[A";
inline const std::string down = "\x1b[B";
inline const std::string alt_d = "\x1b" "d";
inline const std::string alt_l = "\x1bl";
inline const std::string alt_m = "\x1bm";
inline const std::string alt_s = "\x1bs";
inline const std::string alt_x = "\x1bx";
inline const std::string enter = "\r";

}  // namespace tq27::testing::terminal_keys
