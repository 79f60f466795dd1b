/*
 * Bytes enter through receive and gather in filling_ until there are 62 or the timer runs out.
 * send then queues them in packets_ with their sending time, and take_delivered hands them over
 * once that time has come. No real timer runs: ticks are worked out from last_packet_ when a call
 * needs them, which is why times must not go backwards.
 */
#include "usb_adapter.h"

namespace tq27sim {

UsbAdapter::UsbAdapter(Duration latency_timer, TimePoint plugged_in)
    : timer_(latency_timer), last_packet_(plugged_in) {}

void UsbAdapter::send(TimePoint at) {
  packets_.push_back({std::move(filling_), at});
  filling_.clear();
  last_packet_ = at;
}

void UsbAdapter::run_timer_before(TimePoint t) {
  if (last_packet_ + timer_ >= t) return;
  if (!filling_.empty()) {
    send(last_packet_ + timer_);
    if (last_packet_ + timer_ >= t) return;
  }
  // Empty packets only: skip the whole periods before t.
  const auto periods = (t - last_packet_ - Duration(1)) / timer_;
  // With the last packet at 0, a period of 16 and t = 40, periods is 39 / 16 = 2 and the timer
  // restarts from 32. The one unit taken off leaves a tick falling exactly on t still to come.
  last_packet_ += timer_ * periods;
}

void UsbAdapter::receive(char byte, TimePoint arrived) {
  run_timer_before(arrived);
  filling_ += byte;
  if (filling_.size() == packet_bytes) send(arrived);
}

std::optional<TimePoint> UsbAdapter::next_packet() const {
  if (!packets_.empty()) return packets_.front().sent;
  if (!filling_.empty()) return last_packet_ + timer_;
  return std::nullopt;
}

std::string UsbAdapter::take_delivered(TimePoint now) {
  if (!filling_.empty() && last_packet_ + timer_ <= now) send(last_packet_ + timer_);
  std::string bytes;
  while (!packets_.empty() && packets_.front().sent <= now) {
    bytes += packets_.front().bytes;
    packets_.pop_front();
  }
  return bytes;
}

}  // namespace tq27sim
