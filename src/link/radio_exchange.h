#pragma once
// The radio's line as a screen or a piece of queued work uses it: exchanges only. Opening,
// closing and the stop bits belong to the line's owner (RadioLine), never to a screen.
// RadioLink implements it; see radio_link.h for each call's timing and faults.

#include <string_view>

#include "link/answer_timing.h"

namespace tq27 {

class RadioExchange {
 public:
  virtual ~RadioExchange() = default;
  // The text and byte 13. An exchange boundary first: other work may make its own exchanges
  // on the line before this line goes out (LineSharing::before_line).
  virtual void send_line(std::string_view text) = 0;
  // A pause of `count` settle counts; others may be served meanwhile, never on the line.
  virtual void settle(int count) = 0;
  // The bytes waiting now; never waits.
  virtual RadioAnswer take_waiting() = 0;
  // The answer to the command just sent, after its pause.
  virtual RadioAnswer take_answer() = 0;
  // The same taken as soon as it is whole, within most_counts settle counts (a client's own
  // exchange; the screens keep their fixed pauses).
  virtual RadioAnswer take_answer_when_whole(int most_counts) = 0;
  // Drops what is still coming.
  virtual void drain_line() = 0;
  // The question just asked is given up with nothing heard.
  virtual void note_unanswered() = 0;
  virtual bool radio_silent() const = 0;
};

}  // namespace tq27
