#pragma once
// Hamlib's rigctld protocol on the TS-440S (or the R-5000): request lines answered from the
// latest poll where it is young enough, with the radio's own commands otherwise.

#include <cstddef>
#include <optional>
#include <string>

#include "link/radio_line.h"
#include "sharing/line_accesses.h"

namespace tq27 {

// A line longer than this closes its client: no request of the protocol comes near it.
inline constexpr std::size_t longest_request_line = 4096;

class RigctlHandler : public LineHandler {
 public:
  using LineHandler::LineHandler;

  // A request line, read once (rigctl::read_requests).
  ClientRequestPtr take_request(std::string& received) override;
  ClientRequestPtr take_last_request(std::string& received) override;
  std::size_t longest_request() const override { return longest_request_line; }
  FirstLook first_look(const ClientRequest& request) override;
  std::optional<PlannedRequest> plan_sets(const ClientRequest& request) override;
  ClientAnswer answer_with_line(const ClientRequest& request, RadioExchange& link) override;
  ClientAnswer timed_out(const ClientRequest& request) override;
};

}  // namespace tq27
