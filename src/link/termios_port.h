#pragma once
// The real serial port: a host tty device over termios, raw, held exclusively.

#include <memory>
#include <string>

#include "link/serial_port.h"

namespace tq27 {

// Opens device_path for reading and writing without waiting and without making it the
// controlling terminal; takes TIOCEXCL and an flock so no other program shares the radio;
// sets raw 8-bit mode with the given speed and stop bits, no flow control, no translation.
// Throws PortError: missing, busy, not_permitted (the detail names the device's group),
// unsupported (not a terminal device, or settings the device refuses), bad_argument, io.
// A port that cannot be opened holds nothing afterwards.
std::unique_ptr<SerialPort> open_termios_port(const std::string& device_path,
                                              const LineSettings& settings);

}  // namespace tq27
