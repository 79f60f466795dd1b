#pragma once
// A listening TCP socket, non-blocking, on one address. Opening it is the server's start: a
// port already in use or an address this host does not have is refused there, with the
// system's reason, before anything else happens.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "net/listen_address.h"

namespace tq27 {

class NetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TcpListener {
 public:
  // Throws NetError ("127.0.0.1:4532 is already in use ..."); a port in use names `usual_holder`
  // (the program whose protocol this port serves) as the one that may hold it.
  explicit TcpListener(const ListenAddress& address, std::string_view usual_holder = "rigctld");
  // A socket that already listens, non-blocking (a test's own: a Unix-domain one), named
  // `name`; the listener closes it.
  TcpListener(int listening_fd, std::string name);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  int fd() const { return fd_; }
  // The address as bound ("127.0.0.1:4532"; the real port when 0 was asked for).
  const std::string& name() const { return name_; }
  // True when only this host can connect: bound to a loopback address (127.0.0.0/8, ::1).
  bool loopback_only() const { return loopback_only_; }
  // A waiting connection, non-blocking, with TCP keepalive on, and the peer's address text;
  // nullopt when none waits or it could not be taken.
  struct Accepted {
    int fd;
    std::string peer;
  };
  std::optional<Accepted> accept_one();
  // True when the last accept_one found no descriptor left for the connection (EMFILE,
  // ENFILE): it was taken with the descriptor kept in reserve and closed at once, so that it
  // does not wait in the backlog to be tried again and again.
  bool out_of_descriptors() const { return out_of_descriptors_; }

 private:
  void refuse_one();

  int fd_ = -1;
  int reserve_fd_ = -1;
  bool out_of_descriptors_ = false;
  bool loopback_only_ = false;
  std::string name_;
};

}  // namespace tq27
