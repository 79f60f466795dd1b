#include "sharing/flrig_handler.h"

#include "flrig/flrig_session.h"
#include "sharing/line_accesses.h"

namespace tq27 {
namespace {

Reply reply_of(flrig::Answer answer) { return Reply{std::move(answer.bytes), answer.close_client}; }

}  // namespace

std::optional<Reply> FlrigHandler::answer_now(std::string_view request,
                                              const RadioLine& radio_line) {
  KnownAccess known = known_access(radio_line);
  try {
    return reply_of(flrig::respond(request, known));
  } catch (const NeedsLine&) {
    return std::nullopt;
  }
}

Reply FlrigHandler::answer_with_line(std::string_view request, RadioLink& link) {
  LineAccess radio = line_access(link);
  return reply_of(flrig::respond(request, radio));
}

Reply FlrigHandler::timed_out(std::string_view request) {
  return reply_of(flrig::timed_out(request));
}

}  // namespace tq27
