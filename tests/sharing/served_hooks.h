#pragma once
// The fake line's hooks with the link's pauses served by a server once it is made, as the
// program's are (before that they pass in fake time); and the tests' serving until a client
// has what it waits for.

#include <poll.h>

#include <chrono>
#include <functional>
#include <optional>

#include "sharing/sharing_server.h"
#include "support/fake_loop_waiter.h"
#include "support/fake_serial_port.h"

namespace tq27 {

inline LinkHooks served_hooks(testing::FakeSerial& serial, std::optional<SharingServer>& server) {
  LinkHooks hooks = serial.hooks();
  hooks.sleep = [&serial, &server](std::chrono::microseconds length) {
    if (server) {
      server->pause(length, {});
    } else {
      serial.clock.now += length;
    }
  };
  return hooks;
}

// Serves with the line free (a key wait's serve) or without it (a screen's exchange holds the
// line) until `done`, or five seconds of real time: false then.
inline bool keep_serving(SharingServer& server, const std::function<bool()>& done,
                         bool line_free) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    if (line_free) {
      server.serve_with_line_free();
    } else {
      server.serve_ready();
    }
    if (done()) return true;
    pollfd wake{server.wake_fd(), POLLIN, 0};
    ::poll(&wake, 1, 1);
  }
  return false;
}

}  // namespace tq27
