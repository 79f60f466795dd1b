#pragma once
// A client's bytes cut into HTTP requests, as flrig's clients send them: one XML-RPC call per
// POST, many on one kept-alive connection. The server keeps each client's bytes and asks how
// long the first request is; the request's own bytes are what the protocol answers.

#include <cstddef>
#include <string>
#include <string_view>

namespace tq27::flrig {

// The most a call's XML may hold, and the most its request line and headers may.
inline constexpr std::size_t largest_body = 64 * 1024;
inline constexpr std::size_t largest_head = 8 * 1024;

struct RequestCut {
  enum class Kind {
    incomplete,  // more bytes are needed
    request,     // the first `length` bytes are one whole request
    refused,     // no request can come of these bytes: send `answer` and close the connection
  };
  Kind kind = Kind::incomplete;
  std::size_t length = 0;
  std::string answer;  // for refused: an HTTP error answer, "HTTP/1.1 413 ..." and so on
};

// The first request in what a client has sent so far. Refused: a method other than POST, a
// POST without Content-Length (nor chunks), a body over largest_body, a head over
// largest_head, bytes that are not HTTP.
RequestCut cut_request(std::string_view received);

struct HttpRequest {
  std::string body;
  bool keep_alive = true;  // HTTP/1.1 unless "Connection: close"; HTTP/1.0 with "keep-alive"
};

// One whole request as cut_request found it. Anything else throws std::invalid_argument.
HttpRequest read_request(std::string_view request);

}  // namespace tq27::flrig
