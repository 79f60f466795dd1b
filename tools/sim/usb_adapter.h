#pragma once
// A USB serial adapter between the radio's line and the host, as FTDI's chips behave (their
// application note AN232B-04): bytes off the line wait in the chip and go to the host in one
// USB packet when the latency timer runs out (16 ms by default; it runs from the last packet,
// and an empty packet goes when nothing is held, so it ticks every N ms), or at once when 62
// bytes are held (a 64-byte packet less its 2 status bytes). Event characters and modem-line
// changes, which also send a packet, are not modelled.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "sim_clock.h"

namespace tq27sim {

class UsbAdapter {
 public:
  static constexpr std::size_t packet_bytes = 62;

  // `latency_timer` above zero; the timer's first tick is one period after `plugged_in`.
  UsbAdapter(Duration latency_timer, TimePoint plugged_in);

  // A byte fully received from the radio at `arrived`; arrivals come in time order.
  void receive(char byte, TimePoint arrived);
  bool empty() const { return packets_.empty() && filling_.empty(); }
  // When the next packet with bytes reaches the host; none while nothing is held.
  std::optional<TimePoint> next_packet() const;
  // The bytes of every packet that reached the host by `now`, in order. Every byte that
  // arrived by `now` must have been received first.
  std::string take_delivered(TimePoint now);

 private:
  struct Packet {
    std::string bytes;
    TimePoint sent;
  };
  // Runs the timer on to the last tick before `t`, sending what is held at its first tick.
  void run_timer_before(TimePoint t);
  void send(TimePoint at);

  Duration timer_;
  TimePoint last_packet_;  // the timer runs from here
  std::string filling_;
  std::deque<Packet> packets_;  // sent by the chip, not yet taken
};

}  // namespace tq27sim
