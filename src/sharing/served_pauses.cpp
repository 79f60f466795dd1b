#include "sharing/served_pauses.h"

namespace tq27 {

bool ServedPauses::serve_pause(std::chrono::microseconds length,
                               const std::function<void()>& on_interrupt) {
  return serve_pause_until(length, on_interrupt, {});
}

bool ServedPauses::serve_pause_until(std::chrono::microseconds length,
                                     const std::function<void()>& on_interrupt,
                                     const std::function<bool()>& come_back) {
  if (server_ == nullptr) return false;
  server_->pause(length, on_interrupt, come_back);
  return true;
}

}  // namespace tq27
