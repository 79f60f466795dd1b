#pragma once
// The server's clock on a fake line's clock: a wait takes a millisecond (at most) when
// something is ready on the network, and its whole length otherwise.

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "sharing/sharing_server.h"
#include "support/fake_serial_port.h"

namespace tq27 {

// waits (may be nullptr): each wait's length, in order.
inline ServerClock fake_server_clock(testing::FakeClock& fake,
                                     std::vector<std::chrono::milliseconds>* waits = nullptr) {
  ServerClock clock;
  clock.now = [&fake] { return fake.now; };
  clock.wait = [&fake, waits](int fd, std::chrono::nanoseconds length) {
    if (waits != nullptr) {
      waits->push_back(std::chrono::duration_cast<std::chrono::milliseconds>(length));
    }
    pollfd wake{fd, POLLIN, 0};
    fake.now += ::poll(&wake, 1, 0) == 1
                    ? std::min<std::chrono::nanoseconds>(length, std::chrono::milliseconds(1))
                    : length;
    return true;
  };
  return clock;
}

// The fake line's hooks, with the link's pauses served by `server` once it is made, as the
// program's are; before that they pass in fake time.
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

}  // namespace tq27
