#pragma once
// An flrig client on one kept-alive connection, as fldigi keeps it: HTTP/1.1 POSTs of one
// XML-RPC call each, every answer read whole and timed.

#include <optional>
#include <string>

#include "flrig_reply.h"

namespace tq27::bench {

struct FlrigAnswer {
  FlrigReply reply;  // not ok for an HTTP status other than 200 too
  double ms = 0;     // from the request's sending to the answer's last byte
};

class FlrigClient {
 public:
  // Connects to 127.0.0.1:port, trying for up to 5 s.
  explicit FlrigClient(int port);
  ~FlrigClient();
  FlrigClient(const FlrigClient&) = delete;
  FlrigClient& operator=(const FlrigClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Calls `method` with `params` (the <param> elements, e.g. one <double>). nullopt when the
  // connection fails, closes or no answer is whole within 5 s; the connection is closed then.
  std::optional<FlrigAnswer> call(const std::string& method, const std::string& params = {});

 private:
  std::optional<FlrigAnswer> fail();

  int fd_ = -1;
  std::string pending_;  // bytes read past the last answer
};

// One <param> of a double, as fldigi sends a frequency.
std::string double_param(double value);

}  // namespace tq27::bench
