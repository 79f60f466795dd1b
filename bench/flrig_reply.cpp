/*
 * Turns an HTTP answer into plain values in two steps that the caller joins: the head gives the
 * status and how many body bytes to wait for, and the body gives the result as text. A malformed
 * head yields nothing, while a bad body yields a reply that is not ok and carries the reason.
 */
#include "flrig_reply.h"

#include <xmlrpc-c/base.hpp>
#include <xmlrpc-c/xml.hpp>

#include <cctype>
#include <charconv>
#include <exception>
#include <sstream>

namespace tq27::bench {
namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string text_of(const xmlrpc_c::value& value) {
  switch (value.type()) {
    case xmlrpc_c::value::TYPE_STRING: return xmlrpc_c::value_string(value).cvalue();
    case xmlrpc_c::value::TYPE_INT: return std::to_string(xmlrpc_c::value_int(value).cvalue());
    case xmlrpc_c::value::TYPE_BOOLEAN:
      return xmlrpc_c::value_boolean(value).cvalue() ? "1" : "0";
    case xmlrpc_c::value::TYPE_DOUBLE: {
      char buffer[32];
      // Without a precision, to_chars writes the fewest digits that read back as the same double:
      // 7074000.0 becomes 7074000.
      const auto end =
          std::to_chars(buffer, buffer + sizeof buffer, xmlrpc_c::value_double(value).cvalue());
      return std::string(buffer, end.ptr);
    }
    default: return "(a value of XML-RPC type " + std::to_string(value.type()) + ")";
  }
}

}  // namespace

std::optional<HttpHead> read_http_head(const std::string& head) {
  std::istringstream lines(head);
  std::string line;
  HttpHead read;
  if (!std::getline(lines, line) || !line.starts_with("HTTP/1.") || line.size() < 12) {
    return std::nullopt;
  }
  // In "HTTP/1.1 200 OK" characters 9 to 11 are the 200; the length test above keeps them within
  // the line. All three must be digits.
  const auto status = std::from_chars(line.data() + 9, line.data() + 12, read.status);
  if (status.ec != std::errc{} || status.ptr != line.data() + 12) return std::nullopt;
  bool has_length = false;
  while (std::getline(lines, line)) {
    // getline cuts at \n only; a \r left behind would make the length's number fail the end test
    // below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos || lower(line.substr(0, colon)) != "content-length") continue;
    std::size_t at = colon + 1;
    while (at < line.size() && line[at] == ' ') ++at;
    const char* end = line.data() + line.size();
    const auto length = std::from_chars(line.data() + at, end, read.body_length);
    // The number must run to the line's end, so "12a" is refused.
    if (length.ec != std::errc{} || length.ptr != end || at == line.size()) return std::nullopt;
    has_length = true;
  }
  if (!has_length) return std::nullopt;
  return read;
}

FlrigReply read_flrig_reply(const std::string& body) {
  try {
    xmlrpc_c::rpcOutcome outcome;
    xmlrpc_c::xml::parseResponse(body, &outcome);
    if (!outcome.succeeded()) return {false, "fault: " + outcome.getFault().getDescription()};
    return {true, text_of(outcome.getResult())};
  } catch (const std::exception& e) {
    // The parser throws on XML it cannot take; caught here, that is one more failed reply and does
    // not end the bench.
    return {false, e.what()};
  }
}

}  // namespace tq27::bench
