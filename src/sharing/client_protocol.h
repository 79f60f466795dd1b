#pragma once
// What a network protocol is to the server on the shared line: how a client's bytes are cut
// into requests, and how each is answered. The server itself knows only requests, clients and
// the radio's line, so that several protocols (rigctld's lines, flrig's XML-RPC over HTTP) can
// be served on the one line at once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/radio_exchange.h"

namespace tq27 {

class FreshReads;

struct ClientAnswer {
  std::string bytes;
  bool close_client = false;  // the client is done once this has gone out
};

// A request that only sets, from what is known: the radio's command lines, none of them
// answered, and the client's answer once they are out.
struct PlannedRequest {
  std::vector<std::string> lines;
  ClientAnswer answer;
};

class ClientProtocol {
 public:
  virtual ~ClientProtocol() = default;
  // Takes the next whole request out of `received`; nullopt when none is whole yet.
  virtual std::optional<std::string> take_request(std::string& received) = 0;
  // The longest request: a client whose request grows beyond it is closed.
  virtual std::size_t longest_request() const = 0;
  // The answer from what is known without the radio (the latest poll, the radio's ranges),
  // or nullopt when the request needs the radio's line.
  virtual std::optional<ClientAnswer> answer_now(std::string_view request) = 0;
  // When the request, carried out now, would only send sets the radio never answers (reading
  // nothing but what is known, and that before its first set): those lines and the answer.
  // nullopt when it needs the radio's answers (a protocol that plans nothing: always). Touches
  // nothing.
  virtual std::optional<PlannedRequest> plan_sets(std::string_view request) {
    (void)request;
    return std::nullopt;
  }
  // The answer made with exchanges on the open link, at an exchange boundary.
  virtual ClientAnswer answer_with_line(std::string_view request, RadioExchange& link) = 0;
  // The answer when the request could not reach the radio in time, or the radio is gone.
  virtual ClientAnswer timed_out(std::string_view request) = 0;
  // The server's record of its clients' reads, which it keeps fresh while the line is free: a
  // protocol whose requests read the radio's status tells it each read. Given as the protocol
  // is added to the server, which outlives it.
  virtual void tell_reads_to(FreshReads& /*reads*/) {}
  // Told before each call for a client's request: whether the transmitter is keyed by another
  // than that client. Then nothing the request asks may switch the VFO or the mode (the
  // radio's access refuses it, SwitchRefused), and its reads come from what is known.
  virtual void another_client_keys(bool /*keys*/) {}
};

}  // namespace tq27
