#pragma once
// Many descriptors behind one: an epoll set whose own descriptor is readable when any of them
// is ready, so that a wait that already polls the keyboard can wait for the network too.

#include <cstdint>
#include <vector>

namespace tq27 {

class EventPoll {
 public:
  EventPoll();  // throws NetError
  ~EventPoll();
  EventPoll(const EventPoll&) = delete;
  EventPoll& operator=(const EventPoll&) = delete;

  int fd() const { return fd_; }
  // Watches fd for input (and for room to send when `output`); `tag` comes back when ready.
  void watch(int fd, std::uint64_t tag, bool output = false);
  void change(int fd, std::uint64_t tag, bool output);
  void forget(int fd);
  // The tags of what is ready, waiting up to timeout_ms (0: not at all); empty on a signal.
  std::vector<std::uint64_t> ready(int timeout_ms);

 private:
  int fd_ = -1;
};

}  // namespace tq27
