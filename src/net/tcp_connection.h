#pragma once
// One client's TCP connection, non-blocking: what came in, for the protocol to cut into
// requests, and what is to go out, sent as the peer takes it. Never blocks and never raises
// SIGPIPE.

#include <string>
#include <string_view>

namespace tq27 {

class TcpConnection {
 public:
  TcpConnection(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  int fd() const { return fd_; }
  const std::string& peer() const { return peer_; }

  // Reads what has come (one read). False when the peer has closed or the connection failed.
  bool receive();
  // What was received and not yet taken as requests.
  std::string& received() { return received_; }

  // Queues bytes and sends what the peer takes now. False when the connection failed.
  bool send(std::string_view bytes);
  // Sends more of what is queued. False when the connection failed.
  bool flush();
  bool has_output() const { return !outgoing_.empty(); }
  std::size_t output_size() const { return outgoing_.size(); }

 private:
  int fd_;
  std::string peer_;
  std::string received_;
  std::string outgoing_;
};

}  // namespace tq27
