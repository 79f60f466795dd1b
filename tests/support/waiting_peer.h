#pragma once
// A client that waits for its answers, as the programs beside tq27 do: it sends a request
// whole and reads its answer whole, each wait with a deadline, never a fixed sleep. For the
// end-to-end tests, whose server is the real program on a loaded machine.

#include <poll.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "support/peer.h"

namespace tq27::testing {

class WaitingPeer {
 public:
  using Clock = std::chrono::steady_clock;

  // patience: how long a wait lasts unless it is given its own deadline; well beyond the
  // server's own limits, for a loaded machine.
  explicit WaitingPeer(const std::string& address_text,
                       std::chrono::milliseconds patience = std::chrono::seconds(10))
      : peer_(address_text), patience_(patience) {}
  explicit WaitingPeer(int port, std::chrono::milliseconds patience = std::chrono::seconds(10))
      : WaitingPeer(loopback_name(port), patience) {}
  WaitingPeer(const WaitingPeer&) = delete;
  WaitingPeer& operator=(const WaitingPeer&) = delete;

  // Waits for the connection to be made (the listener's backlog takes it); false when it was
  // refused or not made in time.
  bool connected() const { return peer_.wait_connected(Clock::now() + patience_); }
  // This end's address as the server sees it: "127.0.0.1:41234".
  std::string own_name() const { return peer_.own_name(); }

  // Sends all of `bytes`, waiting while the socket is full; false when the connection ended or
  // the socket stayed full past the patience.
  bool send(std::string_view bytes) {
    const auto end = Clock::now() + patience_;
    while (!bytes.empty()) {
      const std::size_t sent = peer_.send(std::string(bytes));
      bytes.remove_prefix(sent);
      if (sent == 0 && (peer_.closed_by_server() || !peer_.wait(POLLOUT, end))) return false;
    }
    return true;
  }
  // The text up to and with the next `end_text`, taken; nullopt when the deadline or the end of
  // the connection came first (what came stays for the next look).
  std::optional<std::string> through(std::string_view end_text, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
      const std::string& got = peer_.received();
      if (const std::size_t at = got.find(end_text, taken_); at != std::string::npos) {
        std::string text = got.substr(taken_, at + end_text.size() - taken_);
        taken_ = at + end_text.size();
        return text;
      }
      if (peer_.ended || !peer_.wait(POLLIN, end)) return std::nullopt;
    }
  }
  std::optional<std::string> through(std::string_view end_text) {
    return through(end_text, patience_);
  }
  // The next line, without its '\n'.
  std::optional<std::string> line(std::chrono::milliseconds deadline) {
    std::optional<std::string> text = through("\n", deadline);
    if (text) text->pop_back();
    return text;
  }
  std::optional<std::string> line() { return line(patience_); }
  // Sends `request` and reads the line of its answer.
  std::optional<std::string> ask(std::string_view request) {
    if (!send(request)) return std::nullopt;
    return line();
  }
  // True when the server closed the connection before the deadline; what it sent before that
  // stays for line() and through().
  bool closed_within(std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (!peer_.closed_by_server()) {
      if (!peer_.wait(POLLIN, end)) return false;
    }
    return true;
  }
  void close() { peer_.close(); }

 private:
  Peer peer_;
  std::chrono::milliseconds patience_;
  std::size_t taken_ = 0;
};

}  // namespace tq27::testing
