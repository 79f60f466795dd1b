#pragma once
// The real serial port: a host tty device over termios, raw, held exclusively.

#include <memory>
#include <string>
#include <vector>

#include "link/serial_port.h"
#include "link/uucp_lock.h"

namespace tq27 {

// Opens device_path for reading and writing without waiting and without making it the
// controlling terminal; takes the shared lock file (LCK..name in the first of lock_folders
// that lets us write), TIOCEXCL and an flock so no other program shares the radio; sets raw
// 8-bit mode with the given speed and stop bits, no translation, and hardware flow control
// (bytes held back while CTS is off) where the device reports its modem lines; asks a USB
// adapter for low-latency mode, and puts its old setting back on close.
// Throws PortError: missing, busy (the detail names the holder's process where its lock file
// tells), not_permitted (the detail names the device's group), unsupported (not a terminal
// device, or settings the device refuses), bad_argument, io.
// A port that cannot be opened holds nothing afterwards.
std::unique_ptr<SerialPort> open_termios_port(
    const std::string& device_path, const LineSettings& settings,
    const std::vector<std::string>& lock_folders = default_lock_folders());

}  // namespace tq27
