// Feeds a client's arbitrary bytes, against a radio whose answers are arbitrary too, to flrig's
// protocol as the server does: cut into requests, each answered. Nothing may crash or throw;
// every cut makes progress; every answer is HTTP with its own length right; a refused
// connection's answer is an HTTP error; a fault sends nothing; an answer sends at most one
// command, of the radio's shapes.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "flrig/flrig_session.h"
#include "flrig/http_request.h"
#include "fuzz_radio.h"
#include "link/radio_access.h"

namespace {

using namespace tq27;
using namespace tq27::flrig;
using tq27::fuzzing::FuzzRadio;

bool has_its_length(const std::string& answer) {
  const std::size_t head_end = answer.find("\r\n\r\n");
  const std::size_t at = answer.find("Content-length: ");
  if (head_end == std::string::npos || at == std::string::npos || at > head_end) return false;
  return std::strtoul(answer.c_str() + at + 16, nullptr, 10) == answer.size() - head_end - 4;
}

bool is_radio_command(const std::string& command) {
  static const std::regex shapes("F[AB][0-9]{11};|MD[1-6];|FN[01];|SP[01];|TX;|RX;");
  return std::regex_match(command, shapes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzRadio radio = FuzzRadio::from(input);
  // Half the time the bytes are a call's XML in a well-framed POST, so that the calls get
  // past the HTTP; otherwise the bytes are all the client sent.
  const bool framed = input.ConsumeBool();
  std::string received = input.ConsumeRemainingBytesAsString();
  if (framed) {
    received = "POST /RPC2 HTTP/1.1\r\nContent-length: " + std::to_string(received.size()) +
               "\r\n\r\n" + received;
  }

  std::string_view rest = received;
  while (true) {
    const RequestCut cut = cut_request(rest);
    if (cut.kind == RequestCut::Kind::incomplete) break;
    if (cut.kind == RequestCut::Kind::refused) {
      if (!cut.answer.starts_with("HTTP/1.1 4") || !has_its_length(cut.answer)) std::abort();
      break;
    }
    if (cut.length == 0 || cut.length > rest.size()) std::abort();
    const std::size_t sent_before = radio.sent.size();
    const Answer answer = respond(rest.substr(0, cut.length), radio);
    if (!answer.bytes.starts_with("HTTP/1.1 200 OK\r\n") || !has_its_length(answer.bytes)) {
      std::abort();
    }
    const std::size_t sent = radio.sent.size() - sent_before;
    if (sent > 1) std::abort();
    const bool fault = answer.bytes.find("<fault>") != std::string::npos;
    if (sent == 1 && (fault || !is_radio_command(radio.sent.back()))) std::abort();
    rest.remove_prefix(cut.length);
    if (answer.close_client) break;
  }
  return 0;
}
