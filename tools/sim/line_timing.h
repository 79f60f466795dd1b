#pragma once
// The serial line's time, which a pseudo-terminal does not keep: bytes reach the simulator
// at once, but on the radio's line each character takes 2.29 ms, both ways.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sim_clock.h"

namespace tq27sim {

// When each received byte would have fully arrived.
class LineReceiver {
 public:
  // The arrival of the next byte, read from the pty at `read_at`.
  TimePoint arrive(TimePoint read_at);

 private:
  TimePoint last_{};
};

// Answers waiting to go out, one character every char_time, in order.
class TransmitQueue {
 public:
  // Queues bytes that may start at `ready`. Paced bytes follow one another at the line's
  // speed after anything queued before; unpaced ones all go at once.
  void send(std::string bytes, TimePoint ready, bool paced = true);

  bool empty() const { return queue_.empty(); }
  std::optional<TimePoint> next_due() const;

  struct Due {
    std::string bytes;               // to write now, in order
    std::vector<std::string> begun;  // whole transmissions whose first byte is in `bytes`
  };
  Due take_due(TimePoint now);

 private:
  struct Transmission {
    std::string bytes;
    TimePoint start;
    bool paced;
    std::size_t sent = 0;
    TimePoint due(std::size_t index) const;
  };
  std::deque<Transmission> queue_;
  TimePoint line_free_{};
};

}  // namespace tq27sim
