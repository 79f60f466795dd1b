#pragma once
// One client's end of a connection to a server of the test's own, on loopback TCP or on a
// Unix-domain socket, non-blocking: what it sends is what the socket took, and what it reads
// is what has come. It waits only when asked to, each wait with its own limit.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace tq27::testing {

// "127.0.0.1:4532" for a port on the loopback address.
inline std::string loopback_name(int port) { return "127.0.0.1:" + std::to_string(port); }

class Peer {
 public:
  // address_text: "127.0.0.1:4532", as a listener names itself, or "@name" for a Unix-domain
  // socket in the abstract namespace; receive_buffer, when above 0, is the socket's receive
  // buffer (a slow reader's).
  explicit Peer(const std::string& address_text, int receive_buffer = 0) {
    sockaddr_storage address{};
    const socklen_t length = socket_address(address_text, address);
    fd_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0) {
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    connected = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 ||
                errno == EINPROGRESS;
  }
  ~Peer() { close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // What the socket took of `bytes`.
  std::size_t send(const std::string& bytes) {
    ssize_t sent = 0;
    do {
      sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent > 0 ? static_cast<std::size_t>(sent) : 0;
  }
  // What has come so far; sets `ended` when the server closed the connection.
  const std::string& received() {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got > 0) {
        received_.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      // A signal for one of the test's children is no end of the connection.
      if (got < 0 && errno == EINTR) continue;
      if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) ended = true;
      return received_;
    }
  }
  // What has come since the last take; received() holds none of it after.
  std::string take_received() {
    received();
    return std::exchange(received_, {});
  }
  // Reads what came; true once the server closed the connection.
  bool closed_by_server() {
    received();
    return ended;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // The connection was made or is on its way (a non-blocking connect's answer).
  bool connected = false;
  // Ends this side, as "printf f | nc" does, and still reads.
  void end_sending() { ::shutdown(fd_, SHUT_WR); }
  bool ended = false;

  // Waits until the socket is ready for `events` (POLLIN, POLLOUT) or has ended, at most until
  // `end`; false when `end` came first.
  bool wait(short events, std::chrono::steady_clock::time_point end) const {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd ready{fd_, events, 0};
      const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
      if (polled > 0) return true;
      if (polled == 0 || errno != EINTR) return false;
    }
  }
  // Waits until the connection is made, at most until `end`; false when it was refused or is
  // still on its way then.
  bool wait_connected(std::chrono::steady_clock::time_point end) const {
    if (!connected || !wait(POLLOUT, end)) return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  // This end's address as the server sees it: "127.0.0.1:41234"; empty on a Unix-domain socket.
  std::string own_name() const {
    sockaddr_in own{};
    socklen_t length = sizeof own;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&own), &length) != 0 ||
        own.sin_family != AF_INET) {
      return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &own.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(own.sin_port));
  }

 private:
  // The socket address that address_text names, and its length.
  static socklen_t socket_address(const std::string& address_text, sockaddr_storage& storage) {
    if (address_text.starts_with("@")) {
      auto& address = reinterpret_cast<sockaddr_un&>(storage);
      address.sun_family = AF_UNIX;
      const std::size_t size = std::min(address_text.size() - 1, sizeof address.sun_path - 1);
      std::memcpy(address.sun_path + 1, address_text.data() + 1, size);  // sun_path[0] stays 0
      return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    }
    auto& address = reinterpret_cast<sockaddr_in&>(storage);
    const std::size_t colon = address_text.rfind(':');
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(address_text.substr(colon + 1))));
    ::inet_pton(AF_INET, address_text.substr(0, colon).c_str(), &address.sin_addr);
    return sizeof address;
  }

  int fd_ = -1;
  std::string received_;
};

}  // namespace tq27::testing
