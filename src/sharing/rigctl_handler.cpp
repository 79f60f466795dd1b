#include "sharing/rigctl_handler.h"

#include "link/radio_access.h"
#include "rigctl/answer.h"
#include "rigctl/request.h"
#include "rigctl/rig_session.h"
#include "sharing/line_accesses.h"

namespace tq27 {
namespace {

Reply reply_to(const rigctl::Request& request, std::string bytes) {
  return Reply{std::move(bytes), request.command == rigctl::Command::quit};
}

}  // namespace

std::optional<Reply> RigctlHandler::answer_now(std::string_view line, const RadioLine& radio_line) {
  const rigctl::Request request = rigctl::parse_request(line);
  KnownAccess known = known_access(radio_line);
  try {
    return reply_to(request, rigctl::respond(request, known));
  } catch (const NeedsLine&) {
    return std::nullopt;
  }
}

Reply RigctlHandler::answer_with_line(std::string_view line, RadioLink& link) {
  const rigctl::Request request = rigctl::parse_request(line);
  LineAccess radio = line_access(link);
  return reply_to(request, rigctl::respond(request, radio));
}

Reply RigctlHandler::timed_out(std::string_view line) {
  const rigctl::Request request = rigctl::parse_request(line);
  rigctl::Reply failed;
  failed.code = rigctl::rprt::timeout;
  return Reply{rigctl::format_answer(request, failed), false};
}

}  // namespace tq27
