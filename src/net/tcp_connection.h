#pragma once
// One client's TCP connection, non-blocking: what came in, split into lines, and what is to
// go out, sent as the peer takes it. Never blocks and never raises SIGPIPE.

#include <optional>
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

  // Reads what has come. False when the peer has closed or the connection failed.
  bool receive();
  // The next whole line without its "\n" (and a "\r" before it); nullopt when none is whole.
  std::optional<std::string> next_line();
  // Bytes received that make no whole line yet.
  std::size_t partial_size() const { return received_.size(); }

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
