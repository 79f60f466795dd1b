#pragma once
// RadioLink: the program's only path to the radio. Every exchange writes a command line,
// pauses a fixed number of counts and takes what is waiting. An answer that is whole by then
// is taken at once, as in an open-loop exchange; one that is late or comes in pieces is waited
// for, bounded, and a question asked again is asked on a drained line (answer_timing.h).
//
// A shared line (LineSharing, given by the line's owner) lets other work in at three places:
// before each command line goes out (queued work may make its own exchanges then), in every
// pause (others are served, off the line), and after each answer taken.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/event_loop.h"
#include "link/answer_timing.h"
#include "link/line_sharing.h"
#include "link/radio_exchange.h"
#include "link/serial_port.h"

namespace tq27 {

class LineTrace;

// One settle count. The longest exchange, a memory query of 80 counts (100 ms), needs 7
// characters out and 24 back at 2.29 ms each (71 ms), leaving about 29 ms for the radio's and
// a USB adapter's latency.
inline constexpr std::chrono::microseconds settle_count_length{1250};

// What the link needs from around it; tests replace each piece.
struct LinkHooks {
  // Before every pause: the screen catches up, pending signals are acted on.
  std::function<void()> before_pause;
  // Opens the host device; nullptr means the termios port.
  PortOpener open_port = nullptr;
  // The clock and the sleep behind every wait of the link (LinkClock) that the line's sharing
  // does not spend: the pauses, the waits for an answer, the handshake time-outs; empty means
  // the real ones.
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::microseconds)> sleep;
  // Where the link's own sleeps wait (the program's one loop, which the sharing serves in too)
  // and their clock when `now` is empty; the caller's, outliving the link. nullptr: a loop of
  // the link's own on the monotonic clock.
  EventLoop* loop = nullptr;
  // Looks up an environment variable (TQ27_COM1, TQ27_COM2); empty means getenv.
  std::function<const char*(const char*)> getenv;
  // Told every byte the port takes and every byte read off it (tq27 --trace); the caller's,
  // outliving the link. nullptr: nothing is traced.
  LineTrace* trace = nullptr;
};

// A line as a screen asks for it: the port the operator chose and the stop bits (2, or 1
// while memories are loaded). Speed, parity and data bits are always radio_line_settings'.
struct LineChoice {
  std::string port_name;  // "COM1" or "COM2"
  int stop_bits = radio_line_settings.stop_bits;
};

// One character's time on the line at radio_line_settings' speed, a start bit, its data bits
// and these stop bits, rounded up: 2292 us with 2, 2084 us with 1 (the memory load's).
constexpr std::chrono::microseconds character_time_at(int stop_bits) {
  const LineSettings& line = radio_line_settings;
  return std::chrono::microseconds(
      ((1 + line.data_bits + stop_bits) * 1'000'000 + line.baud - 1) / line.baud);
}

// "COM1:4800,n,8,2": the line as reports and the operator's notes name it.
std::string device_text(const LineChoice& line);
// "4800,n,8,2" (baud, parity, data bits, stop bits).
std::string settings_text(const LineChoice& line);
// "4800 baud, 8 data bits, no parity, 2 stop bits": radio_line_settings in words.
std::string settings_words();

class RadioLink : public RadioExchange {
 public:
  // sharing: told of every boundary, pause and answer (line_sharing.h); it outlives the link.
  explicit RadioLink(LinkHooks hooks = {}, LineSharing* sharing = nullptr);
  ~RadioLink() override;  // closes an open link
  RadioLink(const RadioLink&) = delete;
  RadioLink& operator=(const RadioLink&) = delete;

  // COM1 and COM2 are the devices named by TQ27_COM1 and TQ27_COM2 (default /dev/ttyS0,
  // /dev/ttyS1). On return the receive buffer is empty, DTR and RTS are on and DSR has been
  // seen (up to 10000 ms). Another port name or stop bits other than 1 or 2, a missing, busy or
  // forbidden device is "Device unavailable"; DSR off is "Device timeout". After a failure
  // nothing is held. An open link is closed first.
  void open(const LineChoice& line);
  // Changes the stop bits of the open link after its output has drained (bounded), as the
  // memory load needs on a line that stays open. A port that refuses is "Device I/O error".
  void set_stop_bits(int stop_bits);
  int stop_bits() const;
  // An exchange boundary first (LineSharing::before_line: other work may make its own
  // exchanges on this link before this line goes out, and its faults pass out of here). Then
  // the text and byte 13, in one write while the device takes it. Before each write CTS and
  // DSR must be on, else "Device timeout" after 1000 ms; so is a transmit buffer that takes
  // nothing for 1000 ms. A write error is "Device I/O error".
  void send_line(std::string_view text) override;
  // As send_line, for a set the radio never answers sent while the answer to the line before
  // waits to be taken: the next take is still that line's answer.
  void send_set_beside(std::string_view text);
  // Calls before_pause, then sleeps count settle counts (served by the sharing when it is
  // shared, as LineSharing::settle_pause); never spins. A signal that cuts the sleep short
  // gets before_pause again (it may throw), then the rest is slept.
  void settle(int count) override;
  // The bytes waiting now, counted once and read exactly; never waits. More than 512 is
  // "Communication-buffer overflow"; a receive error or a hung-up line "Device I/O error".
  RadioAnswer take_waiting() override;
  // Every byte waiting now, read off the port but kept: the next take (take_waiting,
  // take_answer, a drain) begins with them, as though they had waited on. For looking at an
  // answer in the middle of its pause. The faults are take_waiting's.
  const RadioAnswer& answer_so_far();
  // The answer to the command just sent, after its pause: AnswerTiming::take_answer on the
  // receive buffer, then LineSharing::after_answer. The faults are take_waiting's; more than
  // 512 bytes in all is "Communication-buffer overflow".
  RadioAnswer take_answer() override;
  // The answer to the command just sent, without its pause of most_counts settle counts: taken
  // as soon as it is whole (AnswerTiming::take_answer_when_whole), then after_answer. For the
  // exchanges made for a network client; the screens' exchanges keep settle and take_answer.
  // The faults are take_answer's.
  RadioAnswer take_answer_when_whole(int most_counts) override;
  // Drops what is still coming (AnswerTiming::drain_line). The faults are take_waiting's.
  void drain_line() override;
  // The question just asked is given up with nothing heard; after silent_after of them in a
  // row the radio counts as off (radio_silent) and a take waits only briefly for an answer to
  // begin, until any byte is heard. Every opening starts with the radio counted as there.
  void note_unanswered() override;
  bool radio_silent() const override;
  // On a shared line every answer is kept with its own command, whatever came late: before a
  // command that is answered goes out, whatever waits is dropped (it answers nothing asked
  // since); a take gives the last whole answer with the command's letters; and after an answer
  // given up on (nothing, or cut), the next whole answer taken is followed for up to
  // following_gap, since the late one comes first with the command's own close behind it.
  // Off (the screens' own line): takes give what came, as it came.
  void resynchronise(bool on);
  // Waits (a pause, served by the sharing) until the bytes written are off the line: their
  // time counted at 4800 baud and the stop bits from each write on, then the port's output
  // queue empty (TIOCOUTQ), 2000 ms at most more.
  // The faults are take_waiting's.
  void wait_for_output();
  // Drains the output (bounded), drops DTR and RTS, releases the port; waiting bytes are lost.
  // Never throws; does nothing when closed.
  void close();
  bool is_open() const;

 private:
  // answered_next: the next take is this line's answer.
  void write_line(std::string_view text, bool answered_next);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The status poll's only check: the answer's first two characters are the command's letters.
bool has_prefix(std::string_view answer, std::string_view letters);

// The host device behind "COM1" or "COM2" (an empty or unset variable means the default);
// the empty text for any other name.
std::string device_path_for(std::string_view port_name,
                            const std::function<const char*(const char*)>& getenv = {});

}  // namespace tq27
