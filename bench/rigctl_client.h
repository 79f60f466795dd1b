#pragma once
// A Hamlib client on one connection, as a logger keeps it open: a request, then its answer's
// lines, timed.

#include <optional>
#include <string>

namespace tq27::bench {

struct RigctlAnswer {
  std::string text;  // every line of it, each ending with '\n'
  double ms = 0;     // from the request's sending to the answer's last line
  // A value's lines, or RPRT 0.
  bool ok() const;
};

class RigctlClient {
 public:
  // Connects to 127.0.0.1:port, trying for up to 5 s (rigctld takes a moment to listen).
  explicit RigctlClient(int port);
  ~RigctlClient();
  RigctlClient(const RigctlClient&) = delete;
  RigctlClient& operator=(const RigctlClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Sends the request and reads its answer: the lines the request's value has (get_mode
  // two, get_split_vfo two, others one), or a single RPRT line. nullopt when the connection
  // fails or no answer is whole within 5 s.
  std::optional<RigctlAnswer> ask(const std::string& request);
  // Why the last ask gave nullopt: "closed by the server", "nothing within 5 s", ...
  const std::string& failure() const { return failure_; }

 private:
  std::optional<RigctlAnswer> failed(const std::string& why);

  int fd_ = -1;
  std::string failure_;
};

}  // namespace tq27::bench
