#pragma once
// The event loop's clock and wait on a fake line's clock: a wait takes a millisecond (at most)
// when a watched descriptor is readable, and its whole length otherwise.

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/event_loop.h"
#include "support/fake_serial_port.h"

namespace tq27::testing {

// waits (may be nullptr): each wait's length, in order.
inline EventLoop::Waiter fake_loop_waiter(FakeClock& fake,
                                          std::vector<std::chrono::milliseconds>* waits = nullptr) {
  EventLoop::Waiter waiter;
  waiter.now = [&fake] { return fake.now; };
  waiter.wait = [&fake, waits](const std::vector<int>& fds,
                               std::optional<std::chrono::nanoseconds> length) {
    if (!length) throw std::logic_error("a fake wait without end");
    if (waits != nullptr) {
      waits->push_back(std::chrono::duration_cast<std::chrono::milliseconds>(*length));
    }
    std::vector<int> readable;
    for (const int fd : fds) {
      pollfd one{fd, POLLIN, 0};
      if (::poll(&one, 1, 0) == 1) readable.push_back(fd);
    }
    fake.now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        readable.empty() ? *length
                         : std::min<std::chrono::nanoseconds>(*length, std::chrono::milliseconds(1)));
    return std::optional<std::vector<int>>(std::move(readable));
  };
  return waiter;
}

}  // namespace tq27::testing
