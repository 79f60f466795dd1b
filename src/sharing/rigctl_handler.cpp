#include "sharing/rigctl_handler.h"

#include "link/radio_access.h"
#include "rigctl/request_line.h"
#include "rigctl/rig_description.h"
#include "sharing/sharing_server.h"

namespace tq27 {
namespace {

// A rigctl client hears a request's time-out answer a margin before its own time-out.
static_assert(rigctl::client_timeout == line_wait_limit + std::chrono::milliseconds(100));

ClientAnswer answer_to(std::string_view line, std::string bytes) {
  return ClientAnswer{std::move(bytes), rigctl::ends_session(line)};
}

}  // namespace

std::optional<std::string> RigctlHandler::take_request(std::string& received) {
  return rigctl::take_request_line(received);
}

std::optional<std::string> RigctlHandler::take_last_request(std::string& received) {
  return rigctl::take_last_request_line(received);
}

std::optional<ClientAnswer> RigctlHandler::answer_now(std::string_view line) {
  KnownAccess known = known_access();
  try {
    return answer_to(line, rigctl::answer_line(line, known));
  } catch (const NeedsLine&) {
    return std::nullopt;
  }
}

std::optional<PlannedRequest> RigctlHandler::plan_sets(std::string_view line) {
  return planned_with([line](RadioAccess& radio) {
    return answer_to(line, rigctl::answer_line(line, radio));
  });
}

ClientAnswer RigctlHandler::answer_with_line(std::string_view line, RadioExchange& link) {
  LineAccess radio = line_access(link);
  return answer_to(line, rigctl::answer_line(line, radio));
}

ClientAnswer RigctlHandler::timed_out(std::string_view line) {
  return ClientAnswer{rigctl::timed_out_line(line), false};
}

}  // namespace tq27
