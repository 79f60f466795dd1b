/*
 * Works out when bytes would cross a line that carries one character per char_time. Each direction
 * remembers how long it is busy, so later bytes wait behind earlier ones.
 */
#include "line_timing.h"

#include <algorithm>

namespace tq27sim {

TimePoint LineReceiver::arrive(TimePoint read_at) {
  // Two bytes read together at time T on an idle line arrive one and two character times after T.
  last_ = std::max(read_at, last_) + char_time;
  return last_;
}

TimePoint TransmitQueue::Transmission::due(std::size_t index) const {
  // A character is there once its stop bits are out.
  if (!paced) return start;
  return start + char_time * static_cast<long>(index + 1);
}

void TransmitQueue::send(std::string bytes, TimePoint ready, bool paced) {
  if (bytes.empty()) return;
  const TimePoint start = std::max(ready, line_free_);
  Transmission t{std::move(bytes), start, paced};
  // The line is busy until the last character is out; an unpaced transmission takes no line time.
  line_free_ = paced ? t.due(t.bytes.size() - 1) : start;
  queue_.push_back(std::move(t));
}

std::optional<TimePoint> TransmitQueue::next_due() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.front().due(queue_.front().sent);
}

TransmitQueue::Due TransmitQueue::take_due(TimePoint now) {
  Due due;
  while (!queue_.empty()) {
    Transmission& front = queue_.front();
    if (front.due(front.sent) > now) break;
    // Tested before any byte is taken, so a transmission spread over several calls is reported
    // once.
    if (front.sent == 0) due.begun.push_back(front.bytes);
    while (front.sent < front.bytes.size() && front.due(front.sent) <= now) {
      due.bytes += front.bytes[front.sent++];
    }
    if (front.sent < front.bytes.size()) break;
    queue_.pop_front();
  }
  return due;
}

}  // namespace tq27sim
