#pragma once
// What a network protocol is to the server on the shared line: how a client's bytes are cut
// into requests and read, once, and how each is answered. The server itself knows only
// requests, clients and the radio's line, so that several protocols (rigctld's lines, flrig's
// XML-RPC over HTTP) can be served on the one line at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/radio_exchange.h"

namespace tq27 {

class FreshReads;

struct ClientAnswer {
  std::string bytes;
  bool close_client = false;  // the client is done once this has gone out
};

// A client's request as its protocol read it, once: the server keeps it while the request
// waits and hands it back to the protocol that read it for every answer.
class ClientRequest {
 public:
  explicit ClientRequest(std::size_t length) : length_(length) {}
  virtual ~ClientRequest() = default;
  // The request's bytes as the client sent them.
  std::size_t length() const { return length_; }

 private:
  std::size_t length_;
};
using ClientRequestPtr = std::shared_ptr<const ClientRequest>;

// What a plan was made from, so that it can be kept until that changes: the line's known status
// as it stood (RadioLine::known_changes), the time until which the answers it read stay known,
// and whether another client keyed the transmitter.
struct PlanMadeFrom {
  std::uint64_t known_changes = 0;
  std::chrono::steady_clock::time_point known_until{};
  bool another_keys = false;
};

// A request that only sets, from what is known: the radio's command lines, none of them
// answered, and the client's answer once they are out.
struct PlannedRequest {
  std::vector<std::string> lines;
  ClientAnswer answer;
  PlanMadeFrom made_from;
};

// The first look at a request, from what is known without the radio (the latest poll, the
// radio's ranges): its answer, or the sets it only sends, or neither (it needs the line).
struct FirstLook {
  std::optional<ClientAnswer> answer;
  std::optional<PlannedRequest> planned;
};

class ClientProtocol {
 public:
  virtual ~ClientProtocol() = default;
  // Takes the next whole request out of `received`, read; nullptr when none is whole yet.
  virtual ClientRequestPtr take_request(std::string& received) = 0;
  // What is left when the client has ended its side: the last request, when the protocol
  // takes one without its end (rigctld answers "f" with no line end). Default: none.
  virtual ClientRequestPtr take_last_request(std::string& received) {
    (void)received;
    return nullptr;
  }
  // The longest request: a client whose request grows beyond it is closed.
  virtual std::size_t longest_request() const = 0;
  // The request carried out on what is known, once: reads answered from it, and the sets the
  // radio never answers written down, not sent, so long as no read comes after one. Its answer
  // when it read only and all it read was known; its plan when it only set the radio (the
  // lines, with the answer once they are out; a protocol that plans nothing never has one);
  // neither when it needs the radio's answers. Touches nothing but the record of reads.
  virtual FirstLook first_look(const ClientRequest& request) = 0;
  // The request's plan made again from what is known now, as first_look makes it; nullopt when
  // it needs the radio's answers now (a protocol that plans nothing: always). Touches nothing.
  virtual std::optional<PlannedRequest> plan_sets(const ClientRequest& request) {
    (void)request;
    return std::nullopt;
  }
  // Whether nothing that `planned` was made from has changed since, so that plan_sets would
  // give it again. Default: never (plan again).
  virtual bool plan_holds(const PlannedRequest& planned) const {
    (void)planned;
    return false;
  }
  // The answer made with exchanges on the open link, at an exchange boundary.
  virtual ClientAnswer answer_with_line(const ClientRequest& request, RadioExchange& link) = 0;
  // The answer when the request could not reach the radio in time, or the radio is gone.
  virtual ClientAnswer timed_out(const ClientRequest& request) = 0;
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
