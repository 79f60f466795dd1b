#include "net/event_poll.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "net/tcp_listener.h"

namespace tq27 {
namespace {

constexpr int most_events = 32;

epoll_event event_for(std::uint64_t tag, bool input, bool output) {
  epoll_event event{};
  event.events = (input ? EPOLLIN | EPOLLRDHUP : 0u) | (output ? EPOLLOUT : 0u);
  event.data.u64 = tag;
  return event;
}

}  // namespace

EventPoll::EventPoll() : fd_(::epoll_create1(EPOLL_CLOEXEC)) {
  if (fd_ < 0) throw NetError(std::string("cannot make an epoll set: ") + std::strerror(errno));
}

EventPoll::~EventPoll() {
  if (fd_ >= 0) ::close(fd_);
}

void EventPoll::watch(int fd, std::uint64_t tag, bool output) {
  epoll_event event = event_for(tag, true, output);
  if (::epoll_ctl(fd_, EPOLL_CTL_ADD, fd, &event) != 0) {
    throw NetError(std::string("cannot watch a connection: ") + std::strerror(errno));
  }
}

void EventPoll::change(int fd, std::uint64_t tag, bool input, bool output) {
  epoll_event event = event_for(tag, input, output);
  ::epoll_ctl(fd_, EPOLL_CTL_MOD, fd, &event);
}

void EventPoll::forget(int fd) { ::epoll_ctl(fd_, EPOLL_CTL_DEL, fd, nullptr); }

std::vector<EventPoll::Ready> EventPoll::ready(int timeout_ms) {
  epoll_event events[most_events];
  const int count = ::epoll_wait(fd_, events, most_events, timeout_ms);
  std::vector<Ready> ready;
  for (int i = 0; i < count; ++i) {
    ready.push_back({events[i].data.u64, (events[i].events & (EPOLLERR | EPOLLHUP)) != 0});
  }
  return ready;
}

}  // namespace tq27
