#pragma once
// rigctld's requests as lines on a client's connection: where one ends, what its answer's bytes
// are, and which line ends the session. The server on the shared line knows only these.

#include <optional>
#include <string>
#include <string_view>

#include "link/radio_access.h"

namespace tq27::rigctl {

// Takes the next whole request line out of `received` (its line end removed); nullopt when no
// line is whole yet.
std::optional<std::string> take_request_line(std::string& received);
// The answer's bytes for one request line; RadioAccess errors as respond() treats them;
// NeedsLine passes through with nothing sent.
std::string answer_line(std::string_view line, RadioAccess& radio);
// The bytes of the time-out answer (RPRT -5) for the line.
std::string timed_out_line(std::string_view line);
// True when the line asks to end the connection ("q").
bool ends_session(std::string_view line);

}  // namespace tq27::rigctl
