#pragma once
// Requests for the handlers' tests: a request's bytes as its protocol reads them, and a request
// that is its text alone, for the tests' own protocols.

#include <string>
#include <utility>

#include "sharing/client_protocol.h"

namespace tq27 {

// `bytes` read by `protocol`: one whole request (a rigctld line may come without its end).
inline ClientRequestPtr request_of(ClientProtocol& protocol, std::string bytes) {
  ClientRequestPtr request = protocol.take_request(bytes);
  if (!request) request = protocol.take_last_request(bytes);
  return request;
}

class TextRequest final : public ClientRequest {
 public:
  explicit TextRequest(std::string bytes) : ClientRequest(bytes.size()), text(std::move(bytes)) {}
  std::string text;
};

inline const std::string& text_of(const ClientRequest& request) {
  return static_cast<const TextRequest&>(request).text;
}

}  // namespace tq27
