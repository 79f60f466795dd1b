#pragma once
// The serial port as RadioLink needs it, in one small interface so the link's logic can be
// tested with a fake. The real port is termios (termios_port.h). Modem lines are on or off.
//
// Every call may throw PortError; RadioLink turns that into the operator's message.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tq27 {

// The port's small error vocabulary; turned into the operator's text only in RadioLink.
class PortError : public std::runtime_error {
 public:
  enum class Kind { missing, busy, not_permitted, io, unsupported, timeout, bad_argument };
  PortError(Kind kind, std::string detail, int system_errno = 0)
      : std::runtime_error(std::move(detail)), kind_(kind), errno_(system_errno) {}
  Kind kind() const { return kind_; }
  int system_errno() const { return errno_; }

 private:
  Kind kind_;
  int errno_;
};

struct LineSettings {
  int baud = 4800;
  char parity = 'n';
  int data_bits = 8;
  int stop_bits = 2;
};

// The radio's line, as the TS-440S's interface wants it: 4800 baud, 8 data bits, no parity,
// 2 stop bits (1 while memories are loaded: LineChoice). The port's settings, the line's
// texts, its character time and what Hamlib's clients are told are all made from it.
inline constexpr LineSettings radio_line_settings{};

struct ModemLines {
  bool cts = true;
  bool dsr = true;
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Writes what it can without blocking; returns the number of bytes taken.
  virtual std::size_t write(std::string_view bytes) = 0;
  // Bytes in the receive buffer now; PortError io when the line has hung up.
  virtual int bytes_waiting() = 0;
  // Reads count bytes that are known to be waiting; never waits, so fewer only if fewer are
  // there after all.
  virtual std::string read(int count) = 0;
  // CTS and DSR; nullopt when the device cannot report them (a pseudo-terminal).
  virtual std::optional<ModemLines> modem_lines() = 0;
  virtual void set_dtr_rts(bool on) = 0;
  // True when a framing error, overrun or break was seen since the last call.
  virtual bool receive_errors() = 0;
  // Drops everything received and not yet read.
  virtual void discard_input() = 0;
  // Waits up to timeout_ms for the output to leave; true when it did. drain(0) only looks.
  virtual bool drain(int timeout_ms) = 0;
  // Changes the stop bits (1 or 2) of the open port; call it with the output drained.
  virtual void set_stop_bits(int stop_bits) = 0;
  // The open device's descriptor, for the one write a crash may still make (keyed_port.h);
  // -1 for a port that has none.
  virtual int descriptor() const { return -1; }
};

// Opens a host device raw with the given settings, exclusively, without becoming its
// controlling terminal. A std::function so a test's opener can carry its fake's script.
using PortOpener = std::function<std::unique_ptr<SerialPort>(const std::string& device_path,
                                                             const LineSettings& settings)>;

}  // namespace tq27
