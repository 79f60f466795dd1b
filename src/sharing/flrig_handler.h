#pragma once
// flrig's XML-RPC protocol on the TS-440S (or the R-5000), for fldigi and Hamlib's FLRig
// backend: a request is one whole HTTP request, as flrig::cut_request cuts a client's bytes,
// answered from the latest poll where it is young enough, with the radio's own commands
// otherwise.

#include <optional>
#include <string_view>

#include "flrig/http_request.h"
#include "link/radio_access.h"
#include "sharing/line_accesses.h"

namespace tq27 {

class FlrigHandler : public LineHandler {
 public:
  // The first request in a client's received bytes: its length, more bytes needed, or an
  // HTTP error to send before the client is closed.
  static flrig::RequestCut cut(std::string_view received) {
    return flrig::cut_request(received);
  }

  std::optional<Reply> answer_now(std::string_view request, const RadioLine& line) override;
  Reply answer_with_line(std::string_view request, RadioLink& link) override;
  Reply timed_out(std::string_view request) override;
};

}  // namespace tq27
