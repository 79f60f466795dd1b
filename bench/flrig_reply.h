#pragma once
// An flrig server's answer read as its clients read it: the HTTP head's status and body length,
// and the body's XML-RPC value or why it is none.

#include <cstddef>
#include <optional>
#include <string>

namespace tq27::bench {

struct HttpHead {
  int status = 0;            // 0 when the first line is no HTTP status line
  std::size_t body_length = 0;
};

// The head up to and without its blank line. nullopt without a status line or a
// Content-Length (any case) holding a number.
std::optional<HttpHead> read_http_head(const std::string& head);

// An XML-RPC answer's body: a methodResponse's value as text (a string bare, an integer or a
// boolean in decimal, a double as its shortest decimal), or why it is no value: a fault's
// string, XML that is not a methodResponse.
struct FlrigReply {
  bool ok = false;
  std::string text;
};

FlrigReply read_flrig_reply(const std::string& body);

}  // namespace tq27::bench
