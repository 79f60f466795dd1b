#pragma once
// What the network server does with a client's request line; the server itself knows only
// lines, clients and the radio's line.

#include <optional>
#include <string>
#include <string_view>

#include "link/radio_line.h"
#include "link/radio_link.h"

namespace tq27 {

struct Reply {
  std::string bytes;
  bool close_client = false;  // "q": the client is done
};

class RequestHandler {
 public:
  virtual ~RequestHandler() = default;
  // The answer from what is known without the radio (the latest poll, the radio's ranges),
  // or nullopt when the request needs the radio's line.
  virtual std::optional<Reply> answer_now(std::string_view request, const RadioLine& line) = 0;
  // The answer made with exchanges on the open link, at an exchange boundary.
  virtual Reply answer_with_line(std::string_view request, RadioExchange& link) = 0;
  // The answer when the radio could not be reached in time.
  virtual Reply timed_out(std::string_view request) = 0;
};

}  // namespace tq27
