#include "net/event_poll.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "net/tcp_listener.h"

namespace tq27 {
namespace {

constexpr int most_events = 32;
constexpr std::uint64_t nudge_tag = ~std::uint64_t{0};

epoll_event event_for(std::uint64_t tag, bool input, bool output) {
  epoll_event event{};
  event.events = (input ? EPOLLIN | EPOLLRDHUP : 0u) | (output ? EPOLLOUT : 0u);
  event.data.u64 = tag;
  return event;
}

}  // namespace

EventPoll::EventPoll() : fd_(::epoll_create1(EPOLL_CLOEXEC)) {
  if (fd_ < 0) throw NetError(std::string("cannot make an epoll set: ") + std::strerror(errno));
  nudge_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (nudge_fd_ < 0) {
    ::close(fd_);
    throw NetError(std::string("cannot make an event descriptor: ") + std::strerror(errno));
  }
  epoll_event event = event_for(nudge_tag, true, false);
  ::epoll_ctl(fd_, EPOLL_CTL_ADD, nudge_fd_, &event);
}

EventPoll::~EventPoll() {
  if (fd_ >= 0) ::close(fd_);
  if (nudge_fd_ >= 0) ::close(nudge_fd_);
}

void EventPoll::nudge() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(nudge_fd_, &one, sizeof one);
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
    if (events[i].data.u64 == nudge_tag) {
      std::uint64_t value = 0;
      [[maybe_unused]] const ssize_t got = ::read(nudge_fd_, &value, sizeof value);
      continue;
    }
    ready.push_back({events[i].data.u64, (events[i].events & (EPOLLERR | EPOLLHUP)) != 0});
  }
  return ready;
}

}  // namespace tq27
