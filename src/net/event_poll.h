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
  // What fd is watched for from now on. Watched for neither, a connection still tells when it
  // failed or was reset.
  void change(int fd, std::uint64_t tag, bool input, bool output);
  void forget(int fd);

  struct Ready {
    std::uint64_t tag;
    bool failed;  // reset or in error: nothing more can be sent or read
  };
  // What is ready, waiting up to timeout_ms (0: not at all); empty on a signal.
  std::vector<Ready> ready(int timeout_ms);
  // Makes fd() readable until the next ready(), though nothing watched is: there is more to do
  // than one turn did.
  void nudge();

 private:
  int fd_ = -1;
  int nudge_fd_ = -1;
};

}  // namespace tq27
