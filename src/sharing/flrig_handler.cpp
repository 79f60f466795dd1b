/*
 * Cuts a client's bytes into HTTP requests, reads each once, and answers the kept result as often
 * as the server asks. The first look and the plan run the call on what the line knows, and
 * answer_with_line runs it on the open link, all through answer_to. Input that cannot be a request
 * travels the same way, carrying its error answer instead of a call.
 */
#include "sharing/flrig_handler.h"

#include <utility>

#include "flrig/flrig_session.h"

namespace tq27 {
namespace {

// A request cut_request took, read; or what it refused, kept as its HTTP error answer.
class HttpCall final : public ClientRequest {
 public:
  HttpCall(std::size_t length, flrig::CallRequest read)
      : ClientRequest(length), call(std::move(read)) {}
  // Nothing of the client's is kept: its bytes were let go.
  explicit HttpCall(std::string refused) : ClientRequest(0), refusal(std::move(refused)) {}
  std::optional<flrig::CallRequest> call;  // none: refused
  std::string refusal;
};

// The cast is unchecked: it relies on the server handing a request back to the protocol that read
// it.
const HttpCall& call_of(const ClientRequest& request) {
  return static_cast<const HttpCall&>(request);
}

ClientAnswer refused(const HttpCall& request) { return ClientAnswer{request.refusal, true}; }

ClientAnswer answer_of(flrig::Answer answer) {
  return ClientAnswer{std::move(answer.bytes), answer.close_client};
}

// On known data the radio access may throw NeedsLine partway; the call then starts again from the
// beginning once the line is open.
ClientAnswer answer_to(const HttpCall& request, RadioAccess& radio) {
  if (!request.call) return refused(request);
  return answer_of(flrig::respond(*request.call, radio));
}

}  // namespace

ClientRequestPtr FlrigHandler::take_request(std::string& received) {
  flrig::RequestCut cut = flrig::cut_request(received);
  switch (cut.kind) {
    case flrig::RequestCut::Kind::incomplete:
      return nullptr;
    case flrig::RequestCut::Kind::request: {
      // The call is read from a view into the buffer, so the bytes can be erased only afterwards.
      auto request = std::make_shared<const HttpCall>(
          cut.length, flrig::read_call(std::string_view(received).substr(0, cut.length)));
      received.erase(0, cut.length);
      return request;
    }
    case flrig::RequestCut::Kind::refused:
      // Nothing after it can be cut reliably: the client goes once it has its answer.
      received.clear();
      return std::make_shared<const HttpCall>(std::move(cut.answer));
  }
  return nullptr;
}

FirstLook FlrigHandler::first_look(const ClientRequest& request) {
  const HttpCall& call = call_of(request);
  // A refusal needs nothing from the radio, so it is answered here without waiting for the line.
  if (!call.call) return FirstLook{refused(call), std::nullopt};
  return first_look_with([&call](RadioAccess& radio) { return answer_to(call, radio); });
}

std::optional<PlannedRequest> FlrigHandler::plan_sets(const ClientRequest& request) {
  const HttpCall& call = call_of(request);
  if (!call.call) return std::nullopt;
  // Unlike the first look, planning again does not count as a client's read, so it prolongs no
  // refreshing.
  return planned_with([&call](RadioAccess& radio) { return answer_to(call, radio); });
}

ClientAnswer FlrigHandler::answer_with_line(const ClientRequest& request, RadioExchange& link) {
  LineAccess radio = line_access(link);
  return answer_to(call_of(request), radio);
}

ClientAnswer FlrigHandler::timed_out(const ClientRequest& request) {
  const HttpCall& call = call_of(request);
  if (!call.call) return refused(call);
  return answer_of(flrig::timed_out(*call.call));
}

}  // namespace tq27
