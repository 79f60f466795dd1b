#pragma once
// The one exception type behind the untrapped-error report: whatever fails (a device, the
// file system, a cursor position outside the screen) throws a Failure, and main writes the
// report once, lets RAII close the link and files, restores the terminal and exits 1.

#include <stdexcept>
#include <string>
#include <string_view>

namespace tq27 {

// The messages the program can meet, with the error numbers the report's address carries.
enum class ErrorCode : int {
  illegal_function_call = 5,
  device_timeout = 24,
  file_not_found = 53,
  device_io_error = 57,
  input_past_end_of_file = 62,
  device_unavailable = 68,
  communication_buffer_overflow = 69,
  file_system = 75,  // the file system's own message ("Disk full", "Permission denied", ...)
};

// Which layer raised the failure: the report names it as its module, and its number is the
// first half of the report's address.
enum class Module : int { console = 1, link = 2, status = 3, memory = 4, shell = 5 };

std::string_view message_of(ErrorCode code);
// The operator's short text for a file-system errno: "Disk full", "Permission denied", ...
std::string file_system_message(int system_errno);
std::string_view module_name(Module module);  // eight characters, blank-padded

class Failure : public std::runtime_error {
 public:
  // host_detail: the device path, the system's reason, a hint; printed on stderr after the
  // terminal is restored, never on the program's screen. Any byte outside printable ASCII is
  // kept as \xHH.
  Failure(ErrorCode code, Module module, std::string host_detail = {});
  // A file-system failure carrying the system's own message.
  Failure(std::string message, Module module, std::string host_detail = {});

  ErrorCode code() const { return code_; }
  Module module() const { return module_; }
  const std::string& host_detail() const { return host_detail_; }

  // "Device unavailable in module LINK     at address 0002:0044"
  std::string report_line() const;

 private:
  ErrorCode code_;
  Module module_;
  std::string host_detail_;
};

// The terminal cannot be taken over (no terminal on stdin, an unknown TERM, one that cannot
// move the cursor): thrown before anything is drawn; main says why on stderr and exits 1.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text with every byte outside printable ASCII written as \xHH, so that no byte from the
// radio, a file or a path reaches the terminal as a control code.
std::string printable_text(std::string_view text);

// Ctrl+C (or Ctrl+Break) at a line input: "*Break*" is already on the screen; main goes on
// with the report's closing prompt.
struct BreakRequest {};

// An end signal from outside (signals.h), or the terminal gone: main restores the terminal and
// ends at once, without the report's prompt.
struct Terminated {
  int signal_number;
};

}  // namespace tq27
