#pragma once
// A listening TCP socket, non-blocking, on one address. Opening it is the server's start: a
// port already in use or an address this host does not have is refused there, with the
// system's reason, before anything else happens.

#include <optional>
#include <stdexcept>
#include <string>

#include "net/listen_address.h"

namespace tq27 {

class NetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TcpListener {
 public:
  // Throws NetError ("127.0.0.1:4532 is already in use ...").
  explicit TcpListener(const ListenAddress& address);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  int fd() const { return fd_; }
  // The address as bound ("127.0.0.1:4532"; the real port when 0 was asked for).
  const std::string& name() const { return name_; }
  // A waiting connection, non-blocking, with the peer's address text; nullopt when none waits.
  struct Accepted {
    int fd;
    std::string peer;
  };
  std::optional<Accepted> accept_one();

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace tq27
