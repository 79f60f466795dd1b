#include "sharing/rigctl_handler.h"

#include <utility>
#include <vector>

#include "link/radio_access.h"
#include "rigctl/request.h"
#include "rigctl/request_line.h"
#include "rigctl/rig_description.h"
#include "sharing/sharing_server.h"

namespace tq27 {
namespace {

// A rigctl client hears a request's time-out answer a margin before its own time-out.
static_assert(rigctl::client_timeout == line_wait_limit + std::chrono::milliseconds(100));

// A request line, read.
class RequestLine final : public ClientRequest {
 public:
  explicit RequestLine(const std::string& line)
      : ClientRequest(line.size()), requests(rigctl::read_requests(line)) {}
  std::vector<rigctl::Request> requests;
};

const std::vector<rigctl::Request>& requests_of(const ClientRequest& request) {
  return static_cast<const RequestLine&>(request).requests;
}

ClientRequestPtr read(const std::optional<std::string>& line) {
  if (!line) return nullptr;
  return std::make_shared<const RequestLine>(*line);
}

ClientAnswer answer_to(const ClientRequest& request, RadioAccess& radio) {
  const std::vector<rigctl::Request>& requests = requests_of(request);
  return ClientAnswer{rigctl::answer_requests(requests, radio), rigctl::ends_session(requests)};
}

}  // namespace

ClientRequestPtr RigctlHandler::take_request(std::string& received) {
  return read(rigctl::take_request_line(received));
}

ClientRequestPtr RigctlHandler::take_last_request(std::string& received) {
  return read(rigctl::take_last_request_line(received));
}

FirstLook RigctlHandler::first_look(const ClientRequest& request) {
  return first_look_with([&request](RadioAccess& radio) { return answer_to(request, radio); });
}

std::optional<PlannedRequest> RigctlHandler::plan_sets(const ClientRequest& request) {
  return planned_with([&request](RadioAccess& radio) { return answer_to(request, radio); });
}

ClientAnswer RigctlHandler::answer_with_line(const ClientRequest& request, RadioExchange& link) {
  LineAccess radio = line_access(link);
  return answer_to(request, radio);
}

ClientAnswer RigctlHandler::timed_out(const ClientRequest& request) {
  return ClientAnswer{rigctl::timed_out_requests(requests_of(request)), false};
}

}  // namespace tq27
