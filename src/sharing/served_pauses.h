#pragma once
// The line's pauses spent serving the clients (PauseServer: give it to the RadioLine), once a
// server is told to serve in them; before that a pause is the link's plain sleep.

#include <chrono>
#include <functional>

#include "link/line_sharing.h"
#include "sharing/sharing_server.h"

namespace tq27 {

class ServedPauses : public PauseServer {
 public:
  bool serve_pause(std::chrono::microseconds length,
                   const std::function<void()>& on_interrupt) override;
  // The server's pause (SharingServer::pause); false while no server serves in them.
  bool serve_pause_until(std::chrono::microseconds length,
                         const std::function<void()>& on_interrupt,
                         const std::function<bool()>& come_back) override;
  // From now on the pauses are `server`'s (it outlives them); nullptr: the link's own again.
  void serve_with(SharingServer* server) { server_ = server; }

 private:
  SharingServer* server_ = nullptr;
};

}  // namespace tq27
