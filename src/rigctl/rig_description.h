#pragma once
// What a Hamlib client learns of the radio when it opens it: the answers to "\dump_state"
// (which Hamlib's NET rigctl backend reads on open) and "\dump_caps". Hamlib's own models of
// the radios (2002 TS-440S, 2015 R-5000) are the pattern, with Hamlib's model numbers; the
// TS-440S transmits on the amateur bands as that model lists them.

#include <string>

#include "link/radio_access.h"

namespace tq27::rigctl {

// The lines up to the parameter masks, each ending with "\n".
std::string dump_state_lines(RadioModelKind kind);
// What follows them in the plain answer: "key=value" lines and "done".
std::string dump_state_settings(RadioModelKind kind);
// The capabilities in Hamlib's "dump_caps" layout, each line ending with "\n".
std::string dump_caps_lines(RadioModelKind kind);

}  // namespace tq27::rigctl
