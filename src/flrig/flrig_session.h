#pragma once
// One HTTP request of flrig's protocol answered whole: the call read from its XML (Hamlib's
// "<?clientid=...?>" taken as it is meant), carried out against the radio, and the answer's
// bytes as flrig sends them.

#include <memory>
#include <string>
#include <string_view>

#include "link/radio_access.h"

namespace tq27::flrig {

struct Answer {
  std::string bytes;
  bool close_client = false;  // the client asked for "Connection: close"
};

// The call's method and parameters, as the XML-RPC library reads them.
struct ParsedCall;

// One request read once, its HTTP head and its call, to be answered as often as need be.
struct CallRequest {
  bool keep_alive = true;           // HTTP/1.1 unless "Connection: close"
  std::shared_ptr<const ParsedCall> call;  // none: the XML is no call, for the reason `why`
  std::string why;
};

// `request` is one whole request as cut_request cut it; anything else throws
// std::invalid_argument.
CallRequest read_call(std::string_view request);

// XML that is not a call, an unknown method, a parameter missing or of the wrong type, a radio
// that does not answer: each an XML-RPC fault, with nothing sent. NeedsLine passes through with
// nothing sent and no answer.
Answer respond(const CallRequest& request, RadioAccess& radio);
// The answer when the radio could not be reached in time.
Answer timed_out(const CallRequest& request);

// The same for a request not yet read; timed_out takes any bytes.
Answer respond(std::string_view request, RadioAccess& radio);
Answer timed_out(std::string_view request);

// The call's XML without the processing instructions that may stand between the XML
// declaration and the call: Hamlib's "<?clientid="hamlib(4532)"?>" is not well-formed XML (a
// name must follow "<?"), and a strict parser refuses the whole call for it.
std::string without_instructions(std::string_view xml);

}  // namespace tq27::flrig
