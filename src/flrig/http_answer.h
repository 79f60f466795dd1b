#pragma once
// The HTTP around an answer, byte for byte as flrig 1.4.7 sends it: its clients read the
// status line and "Content-length" as XmlRpc++ writes them.

#include <string>
#include <string_view>

namespace tq27::flrig {

// "HTTP/1.1 200 OK", flrig's headers and the XML.
std::string http_ok(std::string_view xml);

// An HTTP error with a line of plain text saying why; the connection is closed after it.
std::string http_error(int status, std::string_view reason, std::string_view why);

}  // namespace tq27::flrig
