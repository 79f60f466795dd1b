#pragma once
// A network protocol on loopback for clients this project did not write (Hamlib's programs):
// one thread, one poll() over the listening socket, the clients and a stop pipe; each
// client's bytes cut into requests by the protocol, each answered at once. And the
// simulator's radio behind it.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "link/radio_access.h"
#include "radio_model.h"

namespace tq27::testing {

class SimulatedRadio : public RadioAccess {
 public:
  explicit SimulatedRadio(RadioModel kind)
      : kind_(kind), model_(kind == RadioModel::r5000 ? tq27sim::Model::r5000
                                                          : tq27sim::Model::ts440) {}
  RadioModel kind() const override { return kind_; }
  std::string status_answer() override { return model_.handle("IF").text; }
  std::string vfo_answer(Vfo vfo) override { return model_.handle(vfo == Vfo::a ? "FA" : "FB").text; }
  void send(std::string_view command) override {
    sent.emplace_back(command);
    model_.handle(command.substr(0, command.find(';')));
  }
  std::vector<std::string> sent;

 private:
  RadioModel kind_;
  tq27sim::RadioModel model_;
};

// One request taken from the front of a client's bytes and its answer.
struct Exchange {
  std::string request;
  std::string answer;
  bool close = false;  // the client is done after the answer
};

class LoopbackServer {
 public:
  // Takes the first whole request off the bytes and answers it; nullopt while none is whole.
  using Protocol = std::function<std::optional<Exchange>(std::string& received)>;

  explicit LoopbackServer(Protocol protocol) : protocol_(std::move(protocol)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe(stop_) != 0) {
      ADD_FAILURE() << "no loopback server";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    if (thread_.joinable()) {
      const ssize_t told = ::write(stop_[1], "x", 1);
      EXPECT_EQ(told, 1) << "the server's thread was not told to stop";
      thread_.join();
    }
    for (const auto& [client, buffer] : clients_) ::close(client);
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Every request received so far, in order, with its answer.
  std::vector<Exchange> exchanges() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return exchanges_;
  }

 private:
  void serve() {
    for (;;) {
      std::vector<pollfd> fds{{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (const auto& [client, buffer] : clients_) fds.push_back({client, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) return;
      if (fds[0].revents != 0) return;
      if (fds[1].revents != 0) clients_[::accept(listener_, nullptr, nullptr)];
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents != 0 && !take(fds[i].fd)) {
          ::close(fds[i].fd);
          clients_.erase(fds[i].fd);
        }
      }
    }
  }
  // False when the client has gone or is done.
  bool take(int client) {
    char bytes[4096];
    const ssize_t count = ::read(client, bytes, sizeof bytes);
    if (count <= 0) return false;
    std::string& buffer = clients_[client];
    buffer.append(bytes, static_cast<std::size_t>(count));
    while (std::optional<Exchange> exchange = protocol_(buffer)) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        exchanges_.push_back(*exchange);
      }
      const std::string& answer = exchange->answer;
      if (::write(client, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()) ||
          exchange->close) {
        return false;
      }
    }
    return true;
  }

  Protocol protocol_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::map<int, std::string> clients_;
  std::mutex mutex_;
  std::vector<Exchange> exchanges_;
};

}  // namespace tq27::testing
