#include "sharing/radio_sharing.h"

#include <unistd.h>

#include "sharing/flrig_handler.h"
#include "sharing/rigctl_handler.h"

namespace tq27 {
namespace {

// A key wait's time to the server's next deadline, rounded up to whole milliseconds.
std::optional<std::chrono::milliseconds> time_to(
    std::optional<SharingServer::Clock::time_point> deadline, const EventLoop& loop) {
  if (!deadline) return std::nullopt;
  const auto left = *deadline - loop.now();
  if (left <= SharingServer::Clock::duration::zero()) return std::chrono::milliseconds(0);
  return std::chrono::ceil<std::chrono::milliseconds>(left);
}

const char* protocol_name(SharedProtocol protocol) {
  return protocol == SharedProtocol::flrig ? "flrig" : "rigctld";
}

std::unique_ptr<LineHandler> handler_for(SharedProtocol protocol, const RadioLine& line) {
  if (protocol == SharedProtocol::flrig) return std::make_unique<FlrigHandler>(line);
  return std::make_unique<RigctlHandler>(line);
}

}  // namespace

std::string sharing_title(const std::vector<SharedListener>& listeners, std::size_t clients) {
  std::string title = "tq27 -";
  for (const SharedListener& shared : listeners) {
    title += std::string(" ") + protocol_name(shared.protocol) + " ";
    title += shared.listener.name() + ",";
  }
  return title + " " + std::to_string(clients) + (clients == 1 ? " client" : " clients");
}

void RadioSharing::start(RadioLine& line, Console& console, RadioModel model) {
  console_ = &console;
  line.hold();
  server_ = std::make_unique<SharingServer>(line, loop_);
  for (const SharedListener& shared : listeners_) {
    handlers_.push_back(handler_for(shared.protocol, line));
    handlers_.back()->set_model(model);
    server_->add_listener(shared.listener, *handlers_.back(), protocol_name(shared.protocol));
  }
  server_->on_clients_changed = [this](std::size_t clients) { show_title(clients); };
  server_->start();
  // Until now (the identification) the line's pauses were its own sleeps.
  serve_with(server_.get());
  console.serve_while_waiting(
      server_->wake_fd(), [this] { server_->serve_with_line_free(); },
      [this] { return time_to(server_->next_deadline(), loop_); });
  show_title(0);
}

void RadioSharing::refuse(Console& console) {
  console_ = &console;
  refusing_ = std::make_unique<EventPoll>();
  for (const SharedListener& shared : listeners_) refusing_->watch(shared.listener.fd(), 0);
  console.serve_while_waiting(refusing_->fd(), [this] {
    refusing_->ready(0);
    for (const SharedListener& shared : listeners_) {
      while (const auto accepted = shared.listener.accept_one()) ::close(accepted->fd);
    }
  });
}

void RadioSharing::stop() noexcept {
  if (!server_) return;
  server_->on_clients_changed = nullptr;
  try {
    server_->radio_gone();
  } catch (...) {
    // A connection that fails as it closes is gone all the same.
  }
  if (console_ != nullptr) {
    console_->serve_while_waiting(server_->wake_fd(), [this] { server_->serve_ready(); });
  }
}

void RadioSharing::show_title(std::size_t clients) {
  if (console_ != nullptr) console_->show_title(sharing_title(listeners_, clients));
}

}  // namespace tq27
