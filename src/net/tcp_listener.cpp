#include "net/tcp_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tq27 {
namespace {

std::string address_text(const sockaddr* address) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    ::inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
    port = ntohs(v4->sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
    port = ntohs(v6->sin6_port);
    return "[" + std::string(host) + "]:" + std::to_string(port);
  }
  return "?";
}

bool is_loopback(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

}  // namespace

TcpListener::TcpListener(const ListenAddress& address, std::string_view usual_holder) {
  const std::string wanted = listen_address_text(address);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (const int status = ::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found);
      status != 0) {
    throw NetError("cannot listen on " + wanted + ": " + ::gai_strerror(status));
  }
  int last_error = 0;
  for (const addrinfo* at = found; at != nullptr && fd_ < 0; at = at->ai_next) {
    const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            at->ai_protocol);
    if (fd < 0) {
      last_error = errno;
      continue;
    }
    // A restart right after an end finds the port free although old connections linger;
    // a server that still listens keeps it, as it should.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, at->ai_addr, at->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
      last_error = errno;
      ::close(fd);
      continue;
    }
    fd_ = fd;
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) {
    if (last_error == EADDRINUSE) {
      throw NetError("cannot listen on " + wanted +
                     ": the port is already in use (is " + std::string(usual_holder) +
                     " or another tq27 running?)");
    }
    throw NetError("cannot listen on " + wanted + ": " + std::strerror(last_error));
  }
  reserve_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
    name_ = address_text(reinterpret_cast<const sockaddr*>(&bound));
    loopback_only_ = is_loopback(reinterpret_cast<const sockaddr*>(&bound));
  } else {
    name_ = wanted;
  }
}

TcpListener::TcpListener(int listening_fd, std::string name)
    : fd_(listening_fd),
      reserve_fd_(::open("/dev/null", O_RDONLY | O_CLOEXEC)),
      name_(std::move(name)) {}

TcpListener::~TcpListener() {
  if (fd_ >= 0) ::close(fd_);
  if (reserve_fd_ >= 0) ::close(reserve_fd_);
}

std::optional<TcpListener::Accepted> TcpListener::accept_one() {
  out_of_descriptors_ = false;
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      // Answers are short lines: send each at once.
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      // A client whose computer went away without a word is found out and let go.
      ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
      const int idle_seconds = 60;
      const int interval_seconds = 10;
      const int probes = 3;
      ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle_seconds, sizeof idle_seconds);
      ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval_seconds, sizeof interval_seconds);
      ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
      return Accepted{fd, address_text(reinterpret_cast<const sockaddr*>(&peer))};
    }
    if (errno == EINTR) continue;
    if (errno == EMFILE || errno == ENFILE) {
      out_of_descriptors_ = true;
      refuse_one();
      return std::nullopt;
    }
    // EAGAIN: none waits; anything else (a connection reset before it was taken) leaves the
    // listener as it is for the next try.
    return std::nullopt;
  }
}

void TcpListener::refuse_one() {
  if (reserve_fd_ < 0) return;
  ::close(reserve_fd_);
  const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) ::close(fd);
  reserve_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace tq27
