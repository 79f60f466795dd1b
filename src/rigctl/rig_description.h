#pragma once
// What a Hamlib client learns of the radio when it opens it: the answers to "\dump_state"
// (which Hamlib's NET rigctl backend reads on open) and "\dump_caps". Hamlib's own models of
// the radios (2002 TS-440S, 2015 R-5000) are the pattern, with Hamlib's model numbers; the
// TS-440S transmits on the amateur bands as that model lists them.

#include <chrono>
#include <string>

#include "link/radio_access.h"

namespace tq27::rigctl {

// Hamlib's model numbers of the radios, as a client's open reads them.
inline constexpr int hamlib_ts440s_model = 2002;
inline constexpr int hamlib_r5000_model = 2015;

// The time-out a client is told to wait for an answer ("timeout=" in \dump_state): the
// server's limit on a request's wait for the line (line_wait_limit, in sharing/) and a margin,
// so that a request that cannot reach the radio in time is answered "RPRT -5" before the
// client gives up on it.
inline constexpr std::chrono::milliseconds client_timeout{1000};

// The lines up to the parameter masks, each ending with "\n".
std::string dump_state_lines(RadioModel kind);
// What follows them in the plain answer: "key=value" lines and "done".
std::string dump_state_settings(RadioModel kind);
// The capabilities in Hamlib's "dump_caps" layout, each line ending with "\n".
std::string dump_caps_lines(RadioModel kind);

}  // namespace tq27::rigctl
