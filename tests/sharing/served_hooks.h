#pragma once
// The fake line's hooks with the link's pauses served by a server once it is made, as the
// program's are; before that they pass in fake time.

#include <chrono>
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

}  // namespace tq27
