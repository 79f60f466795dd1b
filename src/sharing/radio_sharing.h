#pragma once
// tq27 --rigctld: the network server beside the screens. It is made before the terminal is
// taken over (a port in use ends the program there), shares the run's RadioLine, and starts
// serving once the radio is identified: from then on the line stays open, the program's
// pauses and key waits serve the clients, and the terminal's title tells who uses it.

#include <chrono>
#include <memory>
#include <string>

#include "console/console.h"
#include "link/radio_line.h"
#include "link/radio_model.h"
#include "net/tcp_listener.h"
#include "sharing/sharing_server.h"
#include "sharing/rigctl_handler.h"

namespace tq27 {

class RadioSharing {
 public:
  // The listener is the caller's, opened before the terminal.
  explicit RadioSharing(TcpListener& listener) : listener_(listener) {}

  // The link's hooks with their pauses spent serving the clients.
  LinkHooks serving_hooks(LinkHooks hooks, Console& console);
  // The server once started (for a key wait's next_deadline, or radio_gone at a failure
  // report); nullptr before.
  SharingServer* server() { return server_.get(); }
  // After a recognised identification: the line is held open, the server takes clients, the
  // key waits serve them, and the title shows the server.
  void start(RadioLine& line, Console& console, RadioModel model);
  // The line is about to go (a report, a signal, the end): queued work is dropped and the
  // line is let go ("RX;" first if a client keyed the transmitter).
  void stop(RadioLine& line) noexcept;

 private:
  void show_title(std::size_t clients);

  TcpListener& listener_;
  std::unique_ptr<RigctlHandler> handler_;
  std::unique_ptr<SharingServer> server_;
  Console* console_ = nullptr;
};

// "tq27 - rigctld 127.0.0.1:4532, 2 clients".
std::string sharing_title(const std::string& address, std::size_t clients);

}  // namespace tq27
