#pragma once
// The names of Hamlib 4.5.4's levels, parameters, functions and VFO operations, as its
// rigctld knows them (case-sensitive there too). A name of Hamlib's that the radio lacks is
// "RPRT -11"; a name that is none of Hamlib's is a bad request, "RPRT -1".

#include <string_view>

namespace tq27::rigctl {

bool is_hamlib_level(std::string_view name);      // "l", "L": AF, RFPOWER, STRENGTH, ...
bool is_hamlib_parameter(std::string_view name);  // "p", "P": ANN, BACKLIGHT, ...
bool is_hamlib_function(std::string_view name);   // "u", "U": LOCK, RIT, XIT, NB, ...
bool is_hamlib_vfo_op(std::string_view name);     // "G": UP, DOWN, CPY, TOGGLE, ...

}  // namespace tq27::rigctl
