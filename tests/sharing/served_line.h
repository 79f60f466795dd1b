#pragma once
// What the tests of the server on a shared line have in common: the server spending the line's
// pauses, as RadioSharing does once it serves; and the status display's poll, as the screen
// makes it.

#include <chrono>
#include <functional>
#include <string>

#include "link/line_sharing.h"
#include "link/radio_exchange.h"
#include "sharing/sharing_server.h"

namespace tq27 {

// The server as the line's pause server, as RadioSharing is once it serves.
class ServerPauses : public PauseServer {
 public:
  bool serve_pause(std::chrono::microseconds length,
                   const std::function<void()>& on_interrupt) override {
    return serve_pause_until(length, on_interrupt, {});
  }
  bool serve_pause_until(std::chrono::microseconds length,
                         const std::function<void()>& on_interrupt,
                         const std::function<bool()>& come_back) override {
    if (server == nullptr) return false;
    server->pause(length, on_interrupt, come_back);
    return true;
  }
  SharingServer* server = nullptr;
};

// The status display's poll: "IF;", its pause, its take.
inline RadioAnswer poll_status(RadioExchange& link) {
  link.send_line("IF;");
  link.settle(150);
  return link.take_answer();
}

}  // namespace tq27
