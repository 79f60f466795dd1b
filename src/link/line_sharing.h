#pragma once
// Where a screen's use of the radio's line lets other work in (the network clients'). The
// link calls its sharing at three places, and only there:
//  - before_line: just before a command line goes out, an exchange boundary. The sharing may
//    carry out queued work here, with exchanges of its own on the same link, so a screen's
//    next command may follow other commands; never inside a pause, never between a command
//    and the take of its answer.
//  - pause: every wait of the link (a settle, a wait for an answer or for the handshake
//    lines). The sharing may serve others while it sleeps, but never touches the line.
//    A command's settle (RadioLink::settle) is such a pause, told apart as settle_pause: after
//    a query its answer comes in meanwhile, and a set the radio never answers may go out beside
//    it once it is whole (RadioLine).
//  - after_answer: each answer taken, with the command line it answers.

#include <chrono>
#include <functional>
#include <string_view>

#include "link/answer_timing.h"

namespace tq27 {

class LineSharing {
 public:
  virtual ~LineSharing() = default;
  virtual void before_line(std::string_view line) = 0;
  // Sleeps `length` and returns true, or returns false at once to leave the sleep to the
  // link's own clock. on_interrupt (may be empty) runs when a signal cuts the sleep short; it
  // may throw.
  virtual bool pause(std::chrono::microseconds length,
                     const std::function<void()>& on_interrupt) = 0;
  // The pause of a command's settle, just after its line went out; as pause.
  virtual bool settle_pause(std::chrono::microseconds length,
                            const std::function<void()>& on_interrupt) {
    return pause(length, on_interrupt);
  }
  virtual void after_answer(std::string_view line, const RadioAnswer& answer) = 0;
};

// Who spends the line's pauses serving others (the network server). Given to the RadioLine;
// until it serves (the server starts after the identification), a pause is the link's sleep.
class PauseServer {
 public:
  virtual ~PauseServer() = default;
  // As LineSharing::pause.
  virtual bool serve_pause(std::chrono::microseconds length,
                           const std::function<void()>& on_interrupt) = 0;
  // The same, but it may come back early, as soon as come_back() is true after it served
  // someone (queued work the line may carry out inside the pause).
  virtual bool serve_pause_until(std::chrono::microseconds length,
                                 const std::function<void()>& on_interrupt,
                                 const std::function<bool()>& come_back) {
    (void)come_back;
    return serve_pause(length, on_interrupt);
  }
};

}  // namespace tq27
