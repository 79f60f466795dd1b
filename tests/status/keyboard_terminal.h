#pragma once
// The status display's keys as the terminal sends them; the terminal itself is the shared
// fake in support/.

#include <string>

#include "support/fake_terminal.h"

namespace tq27::testing {

namespace terminal_keys {
inline const std::string f1 = "\x1bOP";
inline const std::string f2 = "\x1bOQ";
inline const std::string f3 = "\x1bOR";
inline const std::string f4 = "\x1bOS";
inline const std::string alt_x = "\x1bx";
inline const std::string alt_d = "\x1b" "d";
}  // namespace terminal_keys

}  // namespace tq27::testing
