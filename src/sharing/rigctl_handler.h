#pragma once
// Hamlib's rigctld protocol on the TS-440S (or the R-5000): request lines answered from the
// latest poll where it is young enough, with the radio's own commands otherwise.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "link/radio_access.h"
#include "link/radio_line.h"
#include "sharing/client_protocol.h"

namespace tq27 {

// The status display polls every ~0.8 s; an answer younger than a cycle is as good as asking.
inline constexpr std::chrono::milliseconds known_answer_age{1000};
// A line longer than this closes its client: no request of the protocol comes near it.
inline constexpr std::size_t longest_request_line = 4096;

class RigctlHandler : public ClientProtocol {
 public:
  // The run's line, whose latest poll answers reads and saves a client's own exchange a query.
  explicit RigctlHandler(const RadioLine& line) : line_(line) {}
  void set_receiver_only(bool receiver_only) { receiver_only_ = receiver_only; }

  std::optional<std::string> take_request(std::string& received) override;
  std::size_t longest_request() const override { return longest_request_line; }
  std::optional<ClientAnswer> answer_now(std::string_view request) override;
  ClientAnswer answer_with_line(std::string_view request, RadioExchange& link) override;
  ClientAnswer timed_out(std::string_view request) override;

 private:
  RadioModelKind kind() const;

  const RadioLine& line_;
  bool receiver_only_ = false;
};

}  // namespace tq27
