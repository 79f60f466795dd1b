#include "sharing/radio_sharing.h"

#include <unistd.h>

namespace tq27 {
namespace {

// A key wait's time to the server's next deadline, rounded up to whole milliseconds.
std::optional<std::chrono::milliseconds> time_to(
    std::optional<SharingServer::Clock::time_point> deadline) {
  if (!deadline) return std::nullopt;
  const auto left = *deadline - SharingServer::Clock::now();
  if (left <= SharingServer::Clock::duration::zero()) return std::chrono::milliseconds(0);
  return std::chrono::ceil<std::chrono::milliseconds>(left);
}

}  // namespace

std::string sharing_title(const std::string& address, std::size_t clients) {
  return "tq27 - rigctld " + address + ", " + std::to_string(clients) +
         (clients == 1 ? " client" : " clients");
}

bool RadioSharing::serve_pause(std::chrono::microseconds length,
                               const std::function<void()>& on_interrupt) {
  if (!server_) return false;
  server_->pause(length, on_interrupt);
  return true;
}

void RadioSharing::start(RadioLine& line, Console& console, RadioModel model) {
  console_ = &console;
  handler_ = std::make_unique<RigctlHandler>(line);
  handler_->set_receiver_only(receiver_only(model));
  line.hold();
  server_ = std::make_unique<SharingServer>(line);
  server_->add_listener(listener_, *handler_);
  server_->on_clients_changed = [this](std::size_t clients) { show_title(clients); };
  server_->start();
  console.serve_while_waiting(
      server_->wake_fd(), [this] { server_->serve_with_line_free(); },
      [this] { return time_to(server_->next_deadline()); });
  show_title(0);
}

void RadioSharing::refuse(Console& console) {
  console_ = &console;
  console.serve_while_waiting(listener_.fd(), [this] {
    while (const auto accepted = listener_.accept_one()) ::close(accepted->fd);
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
  if (console_ != nullptr) console_->show_title(sharing_title(server_->address(), clients));
}

}  // namespace tq27
