#pragma once
// flrig's XML-RPC protocol on the TS-440S (or the R-5000), for fldigi and Hamlib's FLRig
// backend: a request is one whole HTTP request, as flrig::cut_request cuts a client's bytes,
// answered from the latest poll where it is young enough, with the radio's own commands
// otherwise.

#include <cstddef>
#include <optional>
#include <string>

#include "flrig/http_request.h"
#include "sharing/line_accesses.h"

namespace tq27 {

class FlrigHandler : public LineHandler {
 public:
  using LineHandler::LineHandler;

  // A request read once, its HTTP head and its call (flrig::read_call). Bytes that can be no
  // request (a GET, a body too large, not HTTP) are taken whole as a request that is its HTTP
  // error: answered at once, and its client closed.
  ClientRequestPtr take_request(std::string& received) override;
  // The cutter refuses sooner, with an answer; this only bounds a client's buffer.
  std::size_t longest_request() const override {
    return flrig::largest_head + flrig::largest_body;
  }
  FirstLook first_look(const ClientRequest& request) override;
  std::optional<PlannedRequest> plan_sets(const ClientRequest& request) override;
  ClientAnswer answer_with_line(const ClientRequest& request, RadioExchange& link) override;
  ClientAnswer timed_out(const ClientRequest& request) override;
};

}  // namespace tq27
