#pragma once
// When the answer to a command is complete. A command's pause is counted (RadioLink::settle);
// what is waiting at its end is the answer when it is whole. A radio that is late, an adapter
// that passes bytes on in pieces or a network bridge get more time, bounded, and the line is
// drained before a question is asked again. The link runs this on its receive buffer; the
// tests run it on arrivals in fake time.

#include <chrono>
#include <string>

#include "link/link_clock.h"

namespace tq27 {

// The text of every byte waiting when it was taken: possibly empty, part of an answer, or more
// than one.
using RadioAnswer = std::string;

// How long a take waits on beyond its pause. A memory answer that begins 300 ms after its
// pause ended is waited for: a radio 150 ms late behind a 16 ms adapter needs 100.
inline constexpr std::chrono::milliseconds late_start_wait{300};
// Once the radio counts as off: enough for a prompt radio's answer still on its way.
inline constexpr std::chrono::milliseconds silent_start_wait{20};
// Questions in a row given up with nothing heard before the radio counts as off. A channel
// the radio has no answer for is one question however often it is asked, so one such channel
// never makes a radio that is there count as off.
inline constexpr int silent_after = 3;
// 13 character times: more than a USB adapter's 16 ms latency timer, which passes an answer
// on in pieces with gaps of up to that long between them.
inline constexpr std::chrono::milliseconds quiet_gap{30};
// The longest answer, 38 characters, takes 87 ms on the line.
inline constexpr std::chrono::milliseconds answer_limit{250};
inline constexpr std::chrono::milliseconds drain_line_limit{500};
// After an answer given up on, how long a whole answer is followed for its command's own: the
// radio answers what it was asked in order, so the late one's successor starts within the
// radio's latency (a few milliseconds) of its end; this leaves room for an adapter's timer and
// a loaded machine.
inline constexpr std::chrono::milliseconds following_gap{100};

// The receive buffer of an open line, as the timing reads it; its faults are the link's.
class ReceiveBuffer {
 public:
  virtual ~ReceiveBuffer() = default;
  // True when at least one byte is waiting; never waits.
  virtual bool bytes_waiting() = 0;
  // Appends every byte waiting now to `answer`; never waits. An answer longer than the
  // receive buffer holds is "Communication-buffer overflow".
  virtual void take_onto(RadioAnswer& answer) = 0;
};

class AnswerTiming {
 public:
  explicit AnswerTiming(LinkClock clock = {});

  // The answer to the command just sent, taken at the end of its pause. What is waiting is
  // taken at once; an answer that is whole by then (it ends with ";") is returned without
  // delay, so a prompt radio sees the open-loop timing. Otherwise, after before_pause:
  //  - nothing yet: up to late_start_wait for the answer to begin (silent_start_wait while
  //    the radio counts as off);
  //  - an answer begun: until what came ends with ";" or the line has been quiet for
  //    quiet_gap, at most answer_limit after the first byte.
  // What came is returned as it came, cut or not.
  RadioAnswer take_answer(ReceiveBuffer& input);
  // The same answer without waiting out the whole pause: from the command's going out, after
  // before_pause, it is looked for every millisecond and taken as soon as it is whole. An
  // answer not whole when `pause` has passed is waited on as take_answer waits at the end of
  // its pause, so a late or silent radio costs what it costs there.
  RadioAnswer take_answer_when_whole(ReceiveBuffer& input, std::chrono::microseconds pause);
  // Waits until the line has been quiet for quiet_gap (drain_line_limit at most) and drops
  // what came: the rest of a late answer, or one that nobody asked for, so that it is never
  // taken for the answer to the next command. Returns what it dropped.
  RadioAnswer drain_line(ReceiveBuffer& input);
  // What follows an answer taken whole: up to `gap` for more to begin, then taken as
  // take_answer takes what has begun. Empty when nothing began in time. For a shared line
  // after an answer was given up on: that late answer may have been the one taken, with the
  // command's own close behind it.
  RadioAnswer take_following(ReceiveBuffer& input, std::chrono::microseconds gap);

  // The question just asked is given up with nothing heard (asked as often as its asker
  // asks). After silent_after of them in a row the radio counts as off, until any byte is
  // heard, in a take or a drain.
  void note_unanswered();
  bool radio_silent() const;
  // A new opening: nothing is known of the radio.
  void forget_radio();

 private:
  // take_answer with `answer` taken already.
  RadioAnswer finish_answer(ReceiveBuffer& input, RadioAnswer answer);
  // Waits until bytes are waiting, up to limit; true when some are.
  bool wait_for_input(ReceiveBuffer& input, std::chrono::microseconds limit) const;

  LinkClock clock_;
  int unanswered_ = 0;
};

}  // namespace tq27
