#pragma once
// RadioLink: the program's only path to the radio. Every exchange is open-loop: send a
// command line, pause a fixed number of counts, take whatever bytes are waiting.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "link/serial_port.h"

namespace tq27 {

// The text of every byte waiting when it was taken: possibly empty, part of an answer, or more
// than one.
using RadioAnswer = std::string;

// One settle count. The longest exchange, a memory query of 80 counts (100 ms), needs 7
// characters out and 24 back at 2.29 ms each (71 ms), leaving about 29 ms for the radio's and
// a USB adapter's latency.
inline constexpr std::chrono::microseconds settle_count_length{1250};

// How long a take waits on beyond its pause (take_answer). A memory answer that begins 300 ms
// after its pause ended is waited for: a radio 150 ms late behind a 16 ms adapter needs 100.
inline constexpr std::chrono::milliseconds late_start_wait{300};
inline constexpr std::chrono::milliseconds silent_start_wait{20};
inline constexpr int silent_after = 2;
// 13 character times: more than a USB adapter's 16 ms latency timer, which passes an answer
// on in pieces with gaps of up to that long between them.
inline constexpr std::chrono::milliseconds quiet_gap{30};
// The longest answer, 38 characters, takes 87 ms on the line.
inline constexpr std::chrono::milliseconds answer_limit{250};
inline constexpr std::chrono::milliseconds drain_line_limit{500};

// What the link needs from around it; tests replace each piece.
struct LinkHooks {
  // Before every pause: the screen catches up, pending signals are acted on.
  std::function<void()> before_pause;
  // Opens the host device; nullptr means the termios port.
  PortOpener open_port = nullptr;
  // The clock and the sleep behind pauses and handshake time-outs; empty means the real ones.
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::microseconds)> sleep;
  // Before each command line goes out, with its text (an exchange boundary: the line's owner
  // carries out queued work here), and after each take_answer, with the line it answers.
  std::function<void(std::string_view line)> before_line;
  std::function<void(std::string_view line, const RadioAnswer& answer)> after_answer;
  // Looks up an environment variable (TQ27_COM1, TQ27_COM2); empty means getenv.
  std::function<const char*(const char*)> getenv;
};

// A line as a screen asks for it: the port the operator chose and the stop bits (2, or 1
// while memories are loaded). Speed, parity and data bits are always 4800, none, 8.
struct LineChoice {
  std::string port_name;  // "COM1" or "COM2"
  int stop_bits = 2;
};

// "COM1:4800,n,8,2": the line as reports and the operator's notes name it.
std::string device_text(const LineChoice& line);
// "4800,n,8,2" (baud, parity, data bits, stop bits).
std::string settings_text(const LineChoice& line);

class RadioLink {
 public:
  explicit RadioLink(LinkHooks hooks = {});
  ~RadioLink();  // closes an open link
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
  // The text and byte 13, in one write while the device takes it. Before each write CTS and
  // DSR must be on, else "Device timeout" after 1000 ms; so is a transmit buffer that takes
  // nothing for 1000 ms. A write error is "Device I/O error".
  void send_line(std::string_view text);
  // Calls before_pause, then sleeps count settle counts; never spins. A signal that cuts the
  // sleep short gets before_pause again (it may throw), then the rest is slept.
  void settle(int count);
  // The bytes waiting now, counted once and read exactly; never waits. More than 512 is
  // "Communication-buffer overflow"; a receive error or a hung-up line "Device I/O error".
  RadioAnswer take_waiting();
  // The answer to the command just sent, taken after its pause. What is waiting is taken at
  // once; an answer that is whole by then (it ends with ";") is returned without delay, so a
  // prompt radio sees the open-loop timing. Otherwise the take waits on, for a radio that is
  // late or behind a USB adapter or a network bridge:
  //  - nothing yet: up to late_start_wait for the answer to begin (silent_start_wait once
  //    the radio has been silent for silent_after takes in a row, so that a radio that is off
  //    costs little);
  //  - an answer begun: until what came ends with ";" or the line has been quiet for
  //    quiet_gap, at most answer_limit after the first byte.
  // What came is returned as it came, cut or not. The faults are take_waiting's; more than
  // 512 bytes in all is "Communication-buffer overflow".
  RadioAnswer take_answer();
  // Waits until the line has been quiet for quiet_gap (drain_line_limit at most) and drops what
  // came: the rest of a late answer, or one that nobody asked for, so that it is never taken
  // for the answer to the next command. The faults are take_waiting's.
  void drain_line();
  // True once silent_after takes in a row found nothing at all.
  bool radio_silent() const;
  // Drains the output (bounded), drops DTR and RTS, releases the port; waiting bytes are lost.
  // Never throws; does nothing when closed.
  void close();
  bool is_open() const;

 private:
  RadioAnswer take_answer_as_it_comes();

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
