#pragma once
// tq27 --rigctld and --flrig: the network server beside the screens, one for both protocols. It is made before the terminal is
// taken over (a port in use ends the program there), shares the run's RadioLine, and starts
// serving once the radio is identified: from then on the line stays open, the program's
// pauses and key waits serve the clients, and the terminal's title tells who uses it.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/event_loop.h"
#include "console/console.h"
#include "link/radio_line.h"
#include "link/radio_model.h"
#include "net/event_poll.h"
#include "net/tcp_listener.h"
#include "sharing/line_accesses.h"
#include "sharing/served_pauses.h"
#include "sharing/sharing_server.h"

namespace tq27 {

// The line's pauses, once the server has started, are spent serving the clients (ServedPauses:
// give it to the RadioLine).
enum class SharedProtocol { rigctld, flrig };

// A listener (the caller's, opened before the terminal) and the protocol its clients speak.
struct SharedListener {
  TcpListener& listener;
  SharedProtocol protocol;
};

class RadioSharing : public ServedPauses {
 public:
  // loop: where the server waits, and its clock; it outlives the sharing.
  RadioSharing(std::vector<SharedListener> listeners, EventLoop& loop)
      : listeners_(std::move(listeners)), loop_(loop) {}

  // The server once started (a key wait's next deadline, the failure report); nullptr before.
  SharingServer* server() { return server_.get(); }
  // After a recognised identification: the line is held open, the server takes clients, the
  // key waits serve them, and the title shows the server.
  void start(RadioLine& line, Console& console, RadioModel model);
  // The radio was not recognised, so nothing is served: while the program still waits for a
  // key (the no-communications report), a connection is closed as soon as it is taken.
  void refuse(Console& console);
  // The line has been let go (a report, a break, a signal, the end): every client is closed
  // (a request waiting for the radio gets the time-out answer first), and for as long as the
  // program still waits for a key (the report's "Hit any key") a new connection is closed at
  // once.
  void stop() noexcept;

 private:
  void show_title(std::size_t clients);

  std::vector<SharedListener> listeners_;
  EventLoop& loop_;
  std::vector<std::unique_ptr<LineHandler>> handlers_;  // one a listener
  std::unique_ptr<SharingServer> server_;
  std::unique_ptr<EventPoll> refusing_;  // the listeners, while connections are refused
  Console* console_ = nullptr;
};

// "tq27 - rigctld 127.0.0.1:4532, 2 clients";
// "tq27 - rigctld 127.0.0.1:4532, flrig 127.0.0.1:12345, 1 client".
std::string sharing_title(const std::vector<SharedListener>& listeners, std::size_t clients);

}  // namespace tq27
