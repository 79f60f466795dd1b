#include "flrig/http_request.h"

#include <http_parser.h>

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
  std::string refusal;  // an HTTP error answer when the request cannot be taken
};

Reading& reading_of(http_parser* parser) { return *static_cast<Reading*>(parser->data); }

int on_headers_complete(http_parser* parser) {
  Reading& reading = reading_of(parser);
  reading.headers_done = true;
  if (parser->method != HTTP_POST) {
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

Pass parse(std::string_view bytes) {
  static const http_parser_settings settings = [] {
    http_parser_settings s;
    http_parser_settings_init(&s);
    s.on_headers_complete = on_headers_complete;
    s.on_body = on_body;
    s.on_message_complete = on_message_complete;
    return s;
  }();
  Pass pass;
  http_parser parser;
  http_parser_init(&parser, HTTP_REQUEST);
  parser.data = &pass.reading;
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
    cut.answer = http_error(431, "Request Header Fields Too Large",
                            "a call's headers may hold at most 8 KiB");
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
