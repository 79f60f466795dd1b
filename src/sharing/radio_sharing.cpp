#include "sharing/radio_sharing.h"

#include "link/link_clock.h"

namespace tq27 {

std::string sharing_title(const std::string& address, std::size_t clients) {
  return "tq27 - rigctld " + address + ", " + std::to_string(clients) +
         (clients == 1 ? " client" : " clients");
}

LinkHooks RadioSharing::serving_hooks(LinkHooks hooks, Console& console) {
  hooks.sleep = [this, &console](std::chrono::microseconds length) {
    if (server_) {
      server_->pause(length, [&console] { console.catch_up(); });
      return;
    }
    // Before the server starts (the identification), a pause is the link's plain sleep.
    LinkClock({}, {}, [&console] { console.catch_up(); }).sleep(length);
  };
  return hooks;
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
  console.serve_while_waiting(server_->wake_fd(), [this] { server_->serve_with_line_free(); });
  show_title(0);
}

void RadioSharing::stop(RadioLine& line) noexcept {
  line.let_go();
  if (console_ != nullptr) console_->serve_while_waiting(-1, {});
  if (server_) server_->on_clients_changed = nullptr;
}

void RadioSharing::show_title(std::size_t clients) {
  if (console_ != nullptr) console_->show_title(sharing_title(server_->address(), clients));
}

}  // namespace tq27
