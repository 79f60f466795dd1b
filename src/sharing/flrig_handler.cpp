#include "sharing/flrig_handler.h"

#include "flrig/flrig_session.h"

namespace tq27 {
namespace {

ClientAnswer answer_of(flrig::Answer answer) {
  return ClientAnswer{std::move(answer.bytes), answer.close_client};
}

// A request cut_request took is a POST; what it refused is kept as its HTTP error answer,
// which no request can begin with.
bool is_refusal(std::string_view request) { return request.starts_with("HTTP/"); }

}  // namespace

std::optional<std::string> FlrigHandler::take_request(std::string& received) {
  flrig::RequestCut cut = flrig::cut_request(received);
  switch (cut.kind) {
    case flrig::RequestCut::Kind::incomplete:
      return std::nullopt;
    case flrig::RequestCut::Kind::request: {
      std::string request = received.substr(0, cut.length);
      received.erase(0, cut.length);
      return request;
    }
    case flrig::RequestCut::Kind::refused:
      // Nothing after it can be cut reliably: the client goes once it has its answer.
      received.clear();
      return std::move(cut.answer);
  }
  return std::nullopt;
}

std::optional<ClientAnswer> FlrigHandler::answer_now(std::string_view request) {
  if (is_refusal(request)) return ClientAnswer{std::string(request), true};
  KnownAccess known = known_access();
  try {
    return answer_of(flrig::respond(request, known));
  } catch (const NeedsLine&) {
    return std::nullopt;
  }
}

std::optional<PlannedRequest> FlrigHandler::plan_sets(std::string_view request) {
  if (is_refusal(request)) return std::nullopt;
  return planned_with(
      [request](RadioAccess& radio) { return answer_of(flrig::respond(request, radio)); });
}

ClientAnswer FlrigHandler::answer_with_line(std::string_view request, RadioExchange& link) {
  LineAccess radio = line_access(link);
  return answer_of(flrig::respond(request, radio));
}

ClientAnswer FlrigHandler::timed_out(std::string_view request) {
  if (is_refusal(request)) return ClientAnswer{std::string(request), true};
  return answer_of(flrig::timed_out(request));
}

}  // namespace tq27
