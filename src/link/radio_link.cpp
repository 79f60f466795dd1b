#include "link/radio_link.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include "base/failure.h"
#include "link/termios_port.h"

namespace tq27 {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds dsr_wait{10000};
constexpr milliseconds send_wait{1000};
// Closing gives up on the drain after this long with a handshake line off, and after
// drain_limit in any case (512 bytes take 1.2 s at 4800 baud; our lines are far shorter).
constexpr milliseconds close_off_wait{1000};
constexpr milliseconds drain_limit{2000};
// The resolution of the handshake time-outs.
constexpr milliseconds line_poll{10};
constexpr milliseconds full_buffer_poll{2};
constexpr std::size_t receive_buffer_size = 512;
// The resolution of the waits beyond a pause.
constexpr std::chrono::microseconds wait_step{1000};

// The port's settings for a line choice; only COM1 and COM2, with 1 or 2 stop bits, exist.
LineSettings settings_for(const LineChoice& line) {
  if ((line.port_name != "COM1" && line.port_name != "COM2") ||
      (line.stop_bits != 1 && line.stop_bits != 2)) {
    throw Failure(ErrorCode::device_unavailable, Module::link,
                  "no such line \"" + device_text(line) +
                      "\": the ports are COM1 and COM2, with 1 or 2 stop bits");
  }
  LineSettings settings;
  settings.stop_bits = line.stop_bits;
  return settings;
}

// Sleeps until the whole time has passed; a signal cuts the sleep short, so the rest is slept
// after on_interrupt (if any) has had its turn to act on the signal.
void sleep_real(std::chrono::microseconds length, const std::function<void()>& on_interrupt) {
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  const long long total_ns = deadline.tv_nsec + static_cast<long long>(length.count()) * 1000;
  deadline.tv_sec += static_cast<time_t>(total_ns / 1000000000);
  deadline.tv_nsec = static_cast<long>(total_ns % 1000000000);
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    if (on_interrupt) on_interrupt();
  }
}

bool lines_on(const std::optional<ModemLines>& lines, bool need_cts) {
  return !lines || (lines->dsr && (!need_cts || lines->cts));
}

std::string lines_off_text(const std::optional<ModemLines>& lines) {
  if (lines && !lines->cts && !lines->dsr) return "clear-to-send (CTS) and data-set-ready (DSR)";
  if (lines && !lines->dsr) return "data-set-ready (DSR)";
  return "clear-to-send (CTS)";
}

}  // namespace

struct RadioLink::Impl {
  LinkHooks hooks;
  std::unique_ptr<SerialPort> port;
  std::string path;
  int stop_bits = 2;
  std::string last_line;  // the command line the next answer belongs to

  Clock::time_point now() const { return hooks.now ? hooks.now() : Clock::now(); }

  void sleep(std::chrono::microseconds length) const {
    if (hooks.sleep) {
      hooks.sleep(length);
    } else {
      sleep_real(length, {});
    }
  }

  void before_pause() const {
    if (hooks.before_pause) hooks.before_pause();
  }

  Failure failure(ErrorCode code, const std::string& reason) const {
    return Failure(code, Module::link, path + ": " + reason);
  }

  // io_code: what an I/O error means at this point (the device is unavailable while opening).
  Failure failure_from(const PortError& error, ErrorCode io_code) const {
    switch (error.kind()) {
      case PortError::Kind::io:
        return failure(io_code, error.what());
      case PortError::Kind::timeout:
        return failure(ErrorCode::device_timeout, error.what());
      default:
        return failure(ErrorCode::device_unavailable, error.what());
    }
  }

  // Waits until DSR (and CTS when need_cts) is on; "Device timeout" once limit has passed.
  void wait_for_lines(bool need_cts, milliseconds limit) {
    const auto start = now();
    for (;;) {
      const std::optional<ModemLines> lines = port->modem_lines();
      if (lines_on(lines, need_cts)) return;
      if (now() - start >= limit) {
        throw failure(ErrorCode::device_timeout,
                      lines_off_text(lines) + " stayed off for " +
                          std::to_string(limit.count()) +
                          " ms; check the cable and that the interface is powered");
      }
      before_pause();
      sleep(line_poll);
    }
  }

  // Output still queued is given up on: drain_limit in all, or close_off_wait with a
  // handshake line off.
  void drain_bounded() {
    const auto start = now();
    // When the handshake lines were last seen on (a plain time point rather than an optional
    // "off since": GCC 12 takes the optional's value for uninitialised in a Release build).
    auto last_on = start;
    while (!port->drain(0)) {
      const auto t = now();
      if (t - start >= drain_limit) return;
      if (lines_on(port->modem_lines(), true)) {
        last_on = t;
      } else if (t - last_on >= close_off_wait) {
        return;
      }
      sleep(line_poll);
    }
  }

  // Sleeps one step of a wait on the line; a signal is acted on as in a pause.
  void sleep_step() const {
    if (hooks.sleep) {
      hooks.sleep(wait_step);
    } else {
      sleep_real(wait_step, hooks.before_pause);
    }
  }

  // Waits until bytes are waiting, up to limit; true when some are.
  bool wait_for_input(std::chrono::microseconds limit) {
    const auto start = now();
    while (port->bytes_waiting() <= 0) {
      if (now() - start >= limit) return false;
      sleep_step();
    }
    return true;
  }

  // What a take adds to one answer; more than the receive buffer holds is its overflow.
  void append(RadioAnswer& answer, const RadioAnswer& more) const {
    answer += more;
    if (answer.size() > receive_buffer_size) {
      throw failure(ErrorCode::communication_buffer_overflow,
                    std::to_string(answer.size()) + " bytes came as one answer; the buffer holds " +
                        std::to_string(receive_buffer_size));
    }
  }

  // Counts the takes that found nothing, for radio_silent.
  void heard(bool anything) { silent_takes = anything ? 0 : silent_takes + 1; }

  int silent_takes = 0;

  // Drops DTR and RTS and lets the port go, whatever state it is in.
  void release() noexcept {
    if (!port) return;
    try {
      port->set_dtr_rts(false);
    } catch (...) {
      // An unplugged device has no lines to drop.
    }
    port.reset();
  }
};

RadioLink::RadioLink(LinkHooks hooks) : impl_(std::make_unique<Impl>()) {
  impl_->hooks = std::move(hooks);
}

RadioLink::~RadioLink() { close(); }

void RadioLink::open(const LineChoice& line) {
  close();
  const LineSettings settings = settings_for(line);
  Impl& link = *impl_;
  link.path = device_path_for(line.port_name, link.hooks.getenv);
  try {
    link.port = link.hooks.open_port ? link.hooks.open_port(link.path, settings)
                                     : open_termios_port(link.path, settings);
    if (!link.port) throw PortError(PortError::Kind::missing, "no such device");
    link.port->set_dtr_rts(true);
    link.wait_for_lines(false, dsr_wait);
    // Whatever came in before the radio was ready is not an answer to anything.
    link.port->discard_input();
    link.silent_takes = 0;
    link.stop_bits = line.stop_bits;
  } catch (const PortError& error) {
    link.release();
    throw link.failure_from(error, ErrorCode::device_unavailable);
  } catch (...) {
    link.release();
    throw;
  }
}

void RadioLink::set_stop_bits(int stop_bits) {
  Impl& link = *impl_;
  if (!link.port) throw link.failure(ErrorCode::device_unavailable, "the link is not open");
  try {
    link.drain_bounded();
    link.port->set_stop_bits(stop_bits);
    link.stop_bits = stop_bits;
  } catch (const PortError& error) {
    throw link.failure_from(error, ErrorCode::device_io_error);
  }
}

int RadioLink::stop_bits() const { return impl_->stop_bits; }

void RadioLink::send_line(std::string_view text) {
  Impl& link = *impl_;
  if (link.hooks.before_line) link.hooks.before_line(text);
  if (!link.port) throw link.failure(ErrorCode::device_unavailable, "the link is not open");
  link.last_line = text;
  std::string line(text);
  line += '\r';
  std::string_view rest = line;
  std::optional<Clock::time_point> stalled_since;
  try {
    while (!rest.empty()) {
      link.wait_for_lines(true, send_wait);
      const std::size_t taken = link.port->write(rest);
      rest.remove_prefix(std::min(taken, rest.size()));
      if (taken > 0) {
        stalled_since.reset();
        continue;
      }
      // The transmit buffer is full: wait for room, as long as a handshake line may be off.
      const auto t = link.now();
      if (!stalled_since) {
        stalled_since = t;
      } else if (t - *stalled_since >= send_wait) {
        throw link.failure(ErrorCode::device_timeout, "the output was not accepted for 1000 ms");
      }
      link.sleep(full_buffer_poll);
    }
  } catch (const PortError& error) {
    throw link.failure_from(error, ErrorCode::device_io_error);
  }
}

void RadioLink::settle(int count) {
  if (count <= 0) return;
  Impl& link = *impl_;
  link.before_pause();
  const auto length = count * settle_count_length;
  if (link.hooks.sleep) {
    link.hooks.sleep(length);
  } else {
    sleep_real(length, link.hooks.before_pause);
  }
}

RadioAnswer RadioLink::take_waiting() {
  Impl& link = *impl_;
  if (!link.port) return {};
  try {
    const int waiting = link.port->bytes_waiting();
    if (waiting <= 0) return {};
    RadioAnswer bytes = link.port->read(waiting);
    if (static_cast<std::size_t>(waiting) > receive_buffer_size) {
      throw link.failure(ErrorCode::communication_buffer_overflow,
                         std::to_string(waiting) + " bytes were waiting; the buffer holds " +
                             std::to_string(receive_buffer_size));
    }
    if (!bytes.empty() && link.port->receive_errors()) {
      throw link.failure(ErrorCode::device_io_error,
                         "framing error, overrun or break on the receive line");
    }
    return bytes;
  } catch (const PortError& error) {
    throw link.failure_from(error, ErrorCode::device_io_error);
  }
}

RadioAnswer RadioLink::take_answer() {
  RadioAnswer answer = take_answer_as_it_comes();
  if (impl_->hooks.after_answer) impl_->hooks.after_answer(impl_->last_line, answer);
  return answer;
}

RadioAnswer RadioLink::take_answer_as_it_comes() {
  Impl& link = *impl_;
  if (!link.port) return {};
  RadioAnswer answer = take_waiting();
  if (!answer.empty() && answer.back() == ';') {
    link.heard(true);
    return answer;
  }
  link.before_pause();
  try {
    if (answer.empty()) {
      const auto start_wait = radio_silent() ? silent_start_wait : late_start_wait;
      if (!link.wait_for_input(start_wait)) {
        link.heard(false);
        return answer;
      }
      link.append(answer, take_waiting());
    }
    link.heard(true);
    const auto first_byte = link.now();
    while (answer.empty() || answer.back() != ';') {
      const auto left = answer_limit - (link.now() - first_byte);
      if (left <= Clock::duration::zero()) break;
      const auto gap = std::min<std::chrono::microseconds>(
          quiet_gap, std::chrono::duration_cast<std::chrono::microseconds>(left));
      if (!link.wait_for_input(gap)) break;
      link.append(answer, take_waiting());
    }
  } catch (const PortError& error) {
    throw link.failure_from(error, ErrorCode::device_io_error);
  }
  return answer;
}

void RadioLink::drain_line() {
  Impl& link = *impl_;
  if (!link.port) return;
  link.before_pause();
  try {
    const auto start = link.now();
    while (link.now() - start < drain_line_limit) {
      if (!link.wait_for_input(quiet_gap)) return;
      link.heard(!take_waiting().empty());
    }
  } catch (const PortError& error) {
    throw link.failure_from(error, ErrorCode::device_io_error);
  }
}

bool RadioLink::radio_silent() const { return impl_->silent_takes >= silent_after; }

void RadioLink::close() {
  Impl& link = *impl_;
  if (!link.port) return;
  try {
    link.drain_bounded();
    link.port->discard_input();
  } catch (...) {
    // Closing reports nothing; the port goes below whatever happened.
  }
  link.release();
}

bool RadioLink::is_open() const { return impl_->port != nullptr; }

std::string settings_text(const LineChoice& line) {
  return "4800,n,8," + std::to_string(line.stop_bits);
}

std::string device_text(const LineChoice& line) {
  return line.port_name + ":" + settings_text(line);
}

bool has_prefix(std::string_view answer, std::string_view letters) {
  return answer.size() >= 2 && letters.size() >= 2 && answer.substr(0, 2) == letters.substr(0, 2);
}

std::string device_path_for(std::string_view port_name,
                            const std::function<const char*(const char*)>& getenv) {
  const char* variable = nullptr;
  const char* fallback = nullptr;
  if (port_name == "COM1") {
    variable = "TQ27_COM1";
    fallback = "/dev/ttyS0";
  } else if (port_name == "COM2") {
    variable = "TQ27_COM2";
    fallback = "/dev/ttyS1";
  } else {
    return {};
  }
  const char* value = getenv ? getenv(variable) : std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace tq27
