#pragma once
// A client's bytes as lines of requests, and each line's whole answer. A line ends at a carriage
// return, a line feed or both, as rigctld reads them; it may hold several requests ("fmv",
// "f m", "+f;m"), answered in order, each in the form its own prefix asks for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/radio_access.h"
#include "rigctl/request.h"

namespace tq27::rigctl {

// Takes the next whole request line out of `received` (its line end removed); nullopt when
// no line is whole yet.
std::optional<std::string> take_request_line(std::string& received);
// When the client has closed its side: what is left as its last line, as rigctld answers a
// last "f" with no line end; nullopt when nothing is left.
std::optional<std::string> take_last_request_line(std::string& received);
// The answer's bytes for one request line's requests (read_requests); RadioAccess errors as
// respond() treats them; NeedsLine passes through with nothing sent.
std::string answer_requests(const std::vector<Request>& requests, RadioAccess& radio);
// The bytes of the time-out answer (RPRT -5) for the line's requests.
std::string timed_out_requests(const std::vector<Request>& requests);
// True when the line's requests ask to end the connection ("q").
bool ends_session(const std::vector<Request>& requests);

// The same for a line not yet read.
std::string answer_line(std::string_view line, RadioAccess& radio);
std::string timed_out_line(std::string_view line);
bool ends_session(std::string_view line);

}  // namespace tq27::rigctl
