#include "flrig/http_request.h"

#include <http_parser.h>

#include <algorithm>
#include <stdexcept>

#include "flrig/http_answer.h"

namespace tq27::flrig {
namespace {

// What one pass of the parser over the received bytes found.
struct Reading {
  std::string body;
  bool complete = false;
  bool headers_done = false;
  bool keep_alive = true;
  const char* start = nullptr;   // the received bytes' first
  std::size_t head_seen = 0;     // how far into them the last byte of the head's text stands
  std::string refusal;  // an HTTP error answer when the request cannot be taken
};

Reading& reading_of(http_parser* parser) { return *static_cast<Reading*>(parser->data); }

std::string head_too_large() {
  return http_error(431, "Request Header Fields Too Large",
                    "a call's request line and headers may hold at most 8 KiB");
}

// The request line's target, a header's name or value: the head reaches at least its end.
int on_head_text(http_parser* parser, const char* at, std::size_t length) {
  Reading& reading = reading_of(parser);
  reading.head_seen = static_cast<std::size_t>(at + length - reading.start);
  return 0;
}

int on_headers_complete(http_parser* parser) {
  Reading& reading = reading_of(parser);
  reading.headers_done = true;
  // The head with its last line end and the blank line: one that ended within the same read
  // as it crossed the limit is held to it too.
  if (reading.head_seen + 4 > largest_head) {
    reading.refusal = head_too_large();
  } else if (parser->method != HTTP_POST) {
    reading.refusal = http_error(405, "Method Not Allowed", "flrig's calls are POST requests");
  } else if ((parser->flags & (F_CONTENTLENGTH | F_CHUNKED)) == 0) {
    reading.refusal = http_error(411, "Length Required", "a call needs its Content-Length");
  } else if ((parser->flags & F_CONTENTLENGTH) != 0 && parser->content_length > largest_body) {
    reading.refusal = http_error(413, "Payload Too Large", "a call may hold at most 64 KiB");
  }
  return reading.refusal.empty() ? 0 : 2;  // 2: stop with an error
}

int on_body(http_parser* parser, const char* at, std::size_t length) {
  Reading& reading = reading_of(parser);
  // Chunks may add up to more than the limit that a Content-Length is held to.
  if (reading.body.size() + length > largest_body) {
    reading.refusal = http_error(413, "Payload Too Large", "a call may hold at most 64 KiB");
    return 1;
  }
  reading.body.append(at, length);
  return 0;
}

int on_message_complete(http_parser* parser) {
  Reading& reading = reading_of(parser);
  reading.complete = true;
  reading.keep_alive = http_should_keep_alive(parser) != 0;
  http_parser_pause(parser, 1);  // the first request only
  return 0;
}

struct Pass {
  Reading reading;
  std::size_t used = 0;
  bool failed = false;
};

// flrig takes the method in any letter case ("post"); the parser knows only "POST". The
// method's letters so far, in capitals; anything else is left as it is.
std::string_view with_post_in_capitals(std::string_view bytes, std::string& copy) {
  constexpr std::string_view post = "POST";
  const std::size_t length = std::min(bytes.size(), post.size());
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] != post[i] && bytes[i] != post[i] - 'A' + 'a') return bytes;
  }
  if (bytes.substr(0, length) == post.substr(0, length)) return bytes;
  copy.assign(bytes);
  copy.replace(0, length, post.substr(0, length));
  return copy;
}

Pass parse(std::string_view received) {
  std::string copy;
  const std::string_view bytes = with_post_in_capitals(received, copy);
  static const http_parser_settings settings = [] {
    http_parser_settings s;
    http_parser_settings_init(&s);
    s.on_url = on_head_text;
    s.on_header_field = on_head_text;
    s.on_header_value = on_head_text;
    s.on_headers_complete = on_headers_complete;
    s.on_body = on_body;
    s.on_message_complete = on_message_complete;
    return s;
  }();
  Pass pass;
  http_parser parser;
  http_parser_init(&parser, HTTP_REQUEST);
  parser.data = &pass.reading;
  pass.reading.start = bytes.data();
  pass.used = http_parser_execute(&parser, &settings, bytes.data(), bytes.size());
  const auto error = HTTP_PARSER_ERRNO(&parser);
  pass.failed = error != HPE_OK && error != HPE_PAUSED;
  return pass;
}

}  // namespace

RequestCut cut_request(std::string_view received) {
  Pass pass = parse(received);
  RequestCut cut;
  if (!pass.reading.refusal.empty()) {
    cut.kind = RequestCut::Kind::refused;
    cut.answer = std::move(pass.reading.refusal);
  } else if (pass.failed) {
    cut.kind = RequestCut::Kind::refused;
    cut.answer = http_error(400, "Bad Request", "not an HTTP request");
  } else if (pass.reading.complete) {
    cut.kind = RequestCut::Kind::request;
    cut.length = pass.used;
  } else if (!pass.reading.headers_done && received.size() > largest_head) {
    cut.kind = RequestCut::Kind::refused;
    cut.answer = head_too_large();
  }
  return cut;
}

HttpRequest read_request(std::string_view request) {
  Pass pass = parse(request);
  if (pass.failed || !pass.reading.refusal.empty() || !pass.reading.complete ||
      pass.used != request.size()) {
    throw std::invalid_argument("not one whole HTTP request");
  }
  return HttpRequest{std::move(pass.reading.body), pass.reading.keep_alive};
}

}  // namespace tq27::flrig
