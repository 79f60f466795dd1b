#include "link/termios_port.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "link/uucp_lock.h"

namespace tq27 {
namespace {

std::string system_reason(int error) { return std::strerror(error); }

PortError io_error(const char* what, int error) {
  return PortError(PortError::Kind::io, std::string(what) + ": " + system_reason(error), error);
}

// A line the device does not have (a pseudo-terminal has no modem lines).
bool not_supported(int error) { return error == ENOTTY || error == EINVAL; }

// The "join the group" hint for a device the operator may not open.
std::string permission_detail(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (const group* owner = ::getgrgid(info.st_gid); owner != nullptr && owner->gr_gid != 0) {
      const std::string group = owner->gr_name;
      return "permission denied; join the group " + group + " (sudo usermod -aG " + group +
             " $USER, then log in again)";
    }
  }
  return "permission denied";
}

// Names the holder where its lock file tells.
PortError busy_error(const std::string& path, int error,
                     const std::vector<std::string>& lock_folders = default_lock_folders()) {
  if (const auto pid = lock_holder(path, lock_folders)) {
    return PortError(PortError::Kind::busy,
                     "in use by another program (process " + std::to_string(*pid) + ")", error);
  }
  return PortError(PortError::Kind::busy, "in use by another program", error);
}

PortError open_error(const std::string& path, int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return PortError(PortError::Kind::missing, "no such device", error);
    case EACCES:
    case EPERM:
    case EROFS:
      return PortError(PortError::Kind::not_permitted, permission_detail(path), error);
    case EBUSY:
      return busy_error(path, error);
    default:
      return PortError(PortError::Kind::io, "cannot open: " + system_reason(error), error);
  }
}

speed_t speed_for(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    default:
      throw PortError(PortError::Kind::bad_argument,
                      "unsupported speed " + std::to_string(baud));
  }
}

void check_settings(const LineSettings& settings) {
  if (settings.parity != 'n') {
    throw PortError(PortError::Kind::bad_argument, "only parity n is supported");
  }
  if (settings.data_bits != 8) {
    throw PortError(PortError::Kind::bad_argument, "only 8 data bits are supported");
  }
  if (settings.stop_bits != 1 && settings.stop_bits != 2) {
    throw PortError(PortError::Kind::bad_argument, "stop bits must be 1 or 2");
  }
}

class TermiosPort : public SerialPort {
 public:
  TermiosPort(const std::string& path, const LineSettings& settings,
              const std::vector<std::string>& lock_folders) {
    check_settings(settings);
    const speed_t speed = speed_for(settings.baud);

    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw open_error(path, errno);

    termios mode{};
    if (::tcgetattr(fd_, &mode) != 0) {
      const int error = errno;
      release();
      if (error == ENOTTY) {
        throw PortError(PortError::Kind::unsupported, "not a serial device", error);
      }
      throw io_error("cannot read the line settings", error);
    }
    // The lock file keeps out the serial programs that look for one and names who holds the
    // port; the flock keeps out every program that asks; TIOCEXCL also those that do not.
    try {
      lock_file_ = std::make_unique<UucpLock>(path, lock_folders);
    } catch (...) {
      release();
      throw;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      release();
      if (error == EWOULDBLOCK) throw busy_error(path, error, lock_folders);
      throw io_error("cannot lock", error);
    }
    locked_ = true;
    if (::ioctl(fd_, TIOCEXCL) == 0) exclusive_ = true;
    ask_low_latency();

    ::cfmakeraw(&mode);
    mode.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY | INPCK | ISTRIP));
    mode.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB | CSTOPB | CRTSCTS));
    mode.c_cflag |= CS8 | CLOCAL | CREAD;
    if (settings.stop_bits == 2) mode.c_cflag |= CSTOPB;
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    // Where the device reports its modem lines, the driver holds bytes back while the radio
    // drops clear-to-send; a pseudo-terminal has none to wait for.
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) == 0) {
      mode.c_cflag |= CRTSCTS;
      flow_control_ = true;
    }
    if (::cfsetispeed(&mode, speed) != 0 || ::cfsetospeed(&mode, speed) != 0 ||
        ::tcsetattr(fd_, TCSANOW, &mode) != 0) {
      const int error = errno;
      release();
      throw PortError(PortError::Kind::unsupported,
                      "the device refuses the line settings: " + system_reason(error), error);
    }
    try {
      discard_input();
    } catch (...) {
      release();
      throw;
    }
  }

  ~TermiosPort() override { release(); }
  TermiosPort(const TermiosPort&) = delete;
  TermiosPort& operator=(const TermiosPort&) = delete;

  void set_stop_bits(int stop_bits) override {
    if (stop_bits != 1 && stop_bits != 2) {
      throw PortError(PortError::Kind::bad_argument, "stop bits must be 1 or 2");
    }
    termios mode{};
    if (::tcgetattr(fd_, &mode) != 0) throw io_error("cannot read the line settings", errno);
    mode.c_cflag &= static_cast<tcflag_t>(~CSTOPB);
    if (stop_bits == 2) mode.c_cflag |= CSTOPB;
    if (::tcsetattr(fd_, TCSANOW, &mode) != 0) {
      throw io_error("cannot change the stop bits", errno);
    }
  }

  std::size_t write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
        break;  // the transmit buffer is full
      } else {
        throw io_error("write failed", errno);
      }
    }
    return done;
  }

  int bytes_waiting() override {
    // A hung-up line (an unplugged adapter, a pseudo-terminal whose other end closed) may
    // report nothing waiting; poll says what it is.
    pollfd watch{fd_, POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&watch, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) throw io_error("poll failed", errno);
    if ((watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw PortError(PortError::Kind::io, "the line has hung up (device unplugged?)", EIO);
    }
    int count = 0;
    if (::ioctl(fd_, FIONREAD, &count) != 0) throw io_error("cannot count waiting bytes", errno);
    return count;
  }

  std::string read(int count) override {
    std::string bytes(count > 0 ? static_cast<std::size_t>(count) : 0, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n == 0) {
        throw PortError(PortError::Kind::io, "the line has hung up (device unplugged?)", EIO);
      } else if (errno == EINTR) {
        continue;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        break;  // never wait: the rest, if it comes, is there for the next take
      } else {
        throw io_error("read failed", errno);
      }
    }
    bytes.resize(done);
    return bytes;
  }

  std::optional<ModemLines> modem_lines() override {
    if (!lines_readable_) return std::nullopt;
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0) {
      if (not_supported(errno)) {
        lines_readable_ = false;
        return std::nullopt;
      }
      throw io_error("cannot read the modem lines", errno);
    }
    return ModemLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0};
  }

  void set_dtr_rts(bool on) override {
    int bits = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) != 0 && !not_supported(errno)) {
      throw io_error("cannot set DTR and RTS", errno);
    }
  }

  bool receive_errors() override {
    if (!counters_readable_) return false;
    serial_icounter_struct now{};
    if (!read_counters(now)) return false;
    const bool seen = now.frame != counters_.frame || now.overrun != counters_.overrun ||
                      now.buf_overrun != counters_.buf_overrun || now.brk != counters_.brk;
    counters_ = now;
    return seen;
  }

  void discard_input() override {
    if (::tcflush(fd_, TCIFLUSH) != 0) throw io_error("cannot discard the input", errno);
    // Errors on bytes that were thrown away do not count.
    if (counters_readable_) {
      serial_icounter_struct now{};
      if (read_counters(now)) counters_ = now;
    }
  }

  bool drain(int timeout_ms) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      int queued = 0;
      if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
        if (not_supported(errno)) return true;
        throw io_error("cannot count the output", errno);
      }
      if (queued == 0) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  int descriptor() const override { return fd_; }

 private:
  // False when the device has no counters (a pseudo-terminal, some adapters).
  bool read_counters(serial_icounter_struct& into) {
    if (::ioctl(fd_, TIOCGICOUNT, &into) == 0) return true;
    if (errno == EIO) throw io_error("cannot read the error counters", errno);
    counters_readable_ = false;
    return false;
  }

  // A USB adapter passes received bytes on when its latency timer runs out, 16 ms by default;
  // low-latency mode makes that 1 ms. Devices that have no such setting keep theirs.
  void ask_low_latency() {
    serial_struct serial{};
    if (::ioctl(fd_, TIOCGSERIAL, &serial) != 0 || (serial.flags & ASYNC_LOW_LATENCY) != 0) {
      return;
    }
    serial.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(fd_, TIOCSSERIAL, &serial) == 0) low_latency_set_ = true;
  }

  // The adapter's own setting back as it was before we opened it.
  void restore_latency() {
    if (!low_latency_set_) return;
    serial_struct serial{};
    if (::ioctl(fd_, TIOCGSERIAL, &serial) == 0) {
      serial.flags &= ~ASYNC_LOW_LATENCY;
      ::ioctl(fd_, TIOCSSERIAL, &serial);
    }
    low_latency_set_ = false;
  }

  void release() {
    if (fd_ < 0) return;
    restore_latency();
    int bits = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &bits);  // a failure here changes nothing: the port goes anyway
    // Bytes held back while the radio keeps CTS off would make close() wait for them (30 s
    // by default); the link has already waited as long as it will. Anything else still
    // queued goes out as usual.
    if (flow_control_ && (::ioctl(fd_, TIOCMGET, &bits) != 0 || (bits & TIOCM_CTS) == 0)) {
      ::tcflush(fd_, TCOFLUSH);
    }
    if (exclusive_) ::ioctl(fd_, TIOCNXCL);
    if (locked_) ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    lock_file_.reset();
  }

  int fd_ = -1;
  std::unique_ptr<UucpLock> lock_file_;
  bool low_latency_set_ = false;
  bool flow_control_ = false;
  bool locked_ = false;
  bool exclusive_ = false;
  bool lines_readable_ = true;
  bool counters_readable_ = true;
  serial_icounter_struct counters_{};
};

}  // namespace

std::unique_ptr<SerialPort> open_termios_port(const std::string& device_path,
                                              const LineSettings& settings,
                                              const std::vector<std::string>& lock_folders) {
  if (device_path.empty()) throw PortError(PortError::Kind::missing, "no device named");
  return std::make_unique<TermiosPort>(device_path, settings, lock_folders);
}

}  // namespace tq27
