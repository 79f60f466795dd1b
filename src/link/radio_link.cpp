#include "link/radio_link.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "base/failure.h"
#include "base/keyed_port.h"
#include "link/line_trace.h"
#include "link/owed_answers.h"
#include "link/own_answer.h"
#include "link/radio_commands.h"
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

// The port's settings for a line choice; only COM1 and COM2, with 1 or 2 stop bits, exist.
LineSettings settings_for(const LineChoice& line) {
  if ((line.port_name != "COM1" && line.port_name != "COM2") ||
      (line.stop_bits != 1 && line.stop_bits != 2)) {
    throw Failure(ErrorCode::device_unavailable, Module::link,
                  "no such line \"" + device_text(line) +
                      "\": the ports are COM1 and COM2, with 1 or 2 stop bits");
  }
  LineSettings settings = radio_line_settings;
  settings.stop_bits = line.stop_bits;
  return settings;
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

// The link's state, and its receive buffer as the answer timing reads it.
struct RadioLink::Impl : ReceiveBuffer {
  Impl(LinkHooks link_hooks, LineSharing* line_sharing)
      : hooks(std::move(link_hooks)),
        sharing(line_sharing),
        clock(hooks.now, hooks.sleep, hooks.before_pause, sharing, hooks.loop),
        timing(clock) {}

  LinkHooks hooks;
  LineSharing* sharing;
  LinkClock clock;
  AnswerTiming timing;
  std::unique_ptr<SerialPort> port;
  std::string path;
  int stop_bits = 2;
  std::string last_line;  // the command line the next answer belongs to
  RadioAnswer kept;       // read by answer_so_far, not yet taken
  // A shared line keeps every answer with its own command (resynchronise).
  bool resynchronises = false;
  OwedAnswers owed;  // answers given up on that may still come
  // The last exchange paid a late answer and got none of its own: see hear_out_debts.
  bool unsure = false;
  // When the bytes written so far are off the line, counted at the line's speed.
  Clock::time_point out_at{};

  Clock::time_point now() const { return clock.now(); }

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
      clock.before_pause();
      clock.sleep_through(line_poll);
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
      clock.sleep_through(line_poll);
    }
  }

  // The bytes waiting now, counted once and read exactly.
  // What answer_so_far read comes first, as it came.
  RadioAnswer take_waiting() {
    if (!port) return {};
    try {
      const int waiting = port->bytes_waiting();
      if (waiting <= 0) return std::exchange(kept, {});
      RadioAnswer bytes = std::exchange(kept, {});
      const std::string read = port->read(waiting);
      if (hooks.trace != nullptr) hooks.trace->received(read);
      bytes += read;
      if (bytes.size() > receive_buffer_size) {
        throw failure(ErrorCode::communication_buffer_overflow,
                      std::to_string(bytes.size()) + " bytes were waiting; the buffer holds " +
                          std::to_string(receive_buffer_size));
      }
      if (!bytes.empty() && port->receive_errors()) {
        throw failure(ErrorCode::device_io_error,
                      "framing error, overrun or break on the receive line");
      }
      return bytes;
    } catch (const PortError& error) {
      throw failure_from(error, ErrorCode::device_io_error);
    }
  }

  bool bytes_waiting() override {
    if (!kept.empty()) return true;
    try {
      return port->bytes_waiting() > 0;
    } catch (const PortError& error) {
      throw failure_from(error, ErrorCode::device_io_error);
    }
  }

  // What a take adds to one answer; more than the receive buffer holds is its overflow.
  void take_onto(RadioAnswer& answer) override {
    answer += take_waiting();
    if (answer.size() > receive_buffer_size) {
      throw failure(ErrorCode::communication_buffer_overflow,
                    std::to_string(answer.size()) + " bytes came as one answer; the buffer holds " +
                        std::to_string(receive_buffer_size));
    }
  }

  // Whatever waits before a command goes out answers nothing asked since: it is dropped, with
  // the receive errors it brought, and the late answers among it pay their debts.
  void drop_waiting() {
    kept.clear();
    try {
      const int waiting = port->bytes_waiting();
      if (waiting > 0) owed.pay_from(port->read(waiting), now());
      port->receive_errors();
    } catch (const PortError& error) {
      throw failure_from(error, ErrorCode::device_io_error);
    }
  }

  // After an exchange that paid a late answer and got none of its own, counting cannot tell
  // whether the answer it paid was the late one (its own still to come) or its own (the late
  // one lost). Rather than let every exchange after it pay the next one's answer, the line is
  // heard until the debts are paid or lapse, before another command goes out.
  void hear_out_debts() {
    if (std::exchange(unsure, false)) hear_debts(false);
  }

  // Hears the line while debts are owed (for_own: while last_line's own is, with its answer
  // to be kept), each answer heard paying its debt. For_own, the first answer for last_line
  // is returned: the kept one, or its own (one that settles nothing).
  struct Heard {
    RadioAnswer answer;
    bool own = false;
  };
  std::optional<Heard> hear_debts(bool for_own) {
    RadioAnswer heard;
    clock.before_pause();
    while (for_own ? owed.owes_keepable(last_line, now()) : owed.any(now())) {
      if (!bytes_waiting()) {
        clock.sleep(std::chrono::milliseconds(1));
        continue;
      }
      take_onto(heard);
      const OwedAnswers::Paid paid = owed.pay_from(heard, now());
      if (for_own) {
        if (auto late = owed.take_late_answer(last_line, now())) return Heard{*late};
        if (auto own = own_answer(paid.left, last_line)) return Heard{*own, true};
      }
      heard = paid.left.substr(paid.left.rfind(';') + 1);  // what is whole paid what it could
    }
    return std::nullopt;
  }

  // The answer a take gives on a shared line: the command's own, from what came. The radio
  // answers in order, so the answers still owed come first and pay their debts; after one,
  // the command's own may be close behind.
  RadioAnswer own_of(RadioAnswer answer) {
    if (!resynchronises) return answer;
    const bool was_owed = owed.any(now());
    OwedAnswers::Paid paid = owed.pay_from(answer, now());
    int paid_answers = paid.answers;
    std::optional<RadioAnswer> own = own_answer(paid.left, last_line);
    const auto take_more = [&](RadioAnswer more) {
      paid = owed.pay_from(paid.left + more, now());
      paid_answers += paid.answers;
      own = own_answer(paid.left, last_line);
    };
    if (!own && was_owed && holds_whole_answer(answer)) {
      take_more(timing.take_following(*this, following_gap));
      // Only late answers came so far: the command's own is waited for as any answer.
      if (!own) take_more(timing.take_answer(*this));
    }
    if (own) return *own;
    // The same question's late answer, kept or just come, stands in for its own.
    std::optional<RadioAnswer> stand_in = owed.take_late_answer(last_line, now());
    // The same question asked before and still owed: its answer is this one's, however late,
    // unless the radio counts as off.
    if (!stand_in && !timing.radio_silent()) {
      if (const std::optional<Heard> heard = hear_debts(true)) {
        if (heard->own) return heard->answer;
        stand_in = heard->answer;
      }
    }
    if (stand_in) {
      // This question's own answer is still to come.
      owed.owe_last();
      return *stand_in;
    }
    // With nothing owed, whatever came (cut, garbled, "?;") was this command's answer; after
    // a debt, only a begun answer with its letters is. Else its answer may still come.
    const std::string_view cut = std::string_view(paid.left).substr(paid.left.rfind(';') + 1);
    const bool answered = was_owed ? !cut.empty() && last_line.starts_with(cut.substr(0, 2))
                                   : !paid.left.empty();
    if (!answered) {
      owed.owe_last();
      unsure = paid_answers > 0;
    }
    return paid.left;
  }

  // The bytes of one line (its text and byte 13) are counted onto the line's time.
  void count_out(std::size_t characters) {
    out_at = std::max(out_at, now()) + static_cast<int>(characters) * character_time_at(stop_bits);
  }

  // Drops DTR and RTS and lets the port go, whatever state it is in.
  void release() noexcept {
    kept.clear();
    if (!port) return;
    // Its descriptor may soon belong to something else.
    if (keyed_port() == port->descriptor()) note_keyed_port(-1);
    try {
      port->set_dtr_rts(false);
    } catch (...) {
      // An unplugged device has no lines to drop.
    }
    port.reset();
  }
};

RadioLink::RadioLink(LinkHooks hooks, LineSharing* sharing)
    : impl_(std::make_unique<Impl>(std::move(hooks), sharing)) {}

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
    link.kept.clear();
    link.timing.forget_radio();
    link.stop_bits = line.stop_bits;
    link.owed.forget();
    link.unsure = false;
    link.out_at = link.now();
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

void RadioLink::send_line(std::string_view text) { write_line(text, true); }

void RadioLink::send_set_beside(std::string_view text) { write_line(text, false); }

void RadioLink::write_line(std::string_view text, bool answered_next) {
  Impl& link = *impl_;
  if (link.sharing != nullptr) link.sharing->before_line(text);
  if (!link.port) throw link.failure(ErrorCode::device_unavailable, "the link is not open");
  if (answered_next) {
    if (link.resynchronises) {
      link.hear_out_debts();
      link.drop_waiting();
    }
    link.last_line = text;
    link.owed.asked(text, link.now());
  }
  link.owed.sent(text);
  // From "TX;" on, until "RX;" is out, a crash puts the radio back to receive itself.
  if (text == command::transmit) note_keyed_port(link.port->descriptor());
  std::string line(text);
  line += '\r';
  std::string_view rest = line;
  // Since when the transmit buffer has taken nothing (a flag and a plain time point rather
  // than an optional, for GCC 12's sake as in drain_bounded).
  bool stalled = false;
  Clock::time_point stalled_since{};
  try {
    while (!rest.empty()) {
      link.wait_for_lines(true, send_wait);
      const std::size_t taken = std::min(link.port->write(rest), rest.size());
      if (link.hooks.trace != nullptr) link.hooks.trace->sent(rest.substr(0, taken));
      rest.remove_prefix(taken);
      if (taken > 0) {
        stalled = false;
        continue;
      }
      // The transmit buffer is full: wait for room, as long as a handshake line may be off.
      const auto t = link.now();
      if (!stalled) {
        stalled = true;
        stalled_since = t;
      } else if (t - stalled_since >= send_wait) {
        throw link.failure(ErrorCode::device_timeout, "the output was not accepted for 1000 ms");
      }
      link.clock.sleep_through(full_buffer_poll);
    }
  } catch (const PortError& error) {
    throw link.failure_from(error, ErrorCode::device_io_error);
  }
  link.count_out(line.size());
  if (text == command::receive) note_keyed_port(-1);
}

void RadioLink::resynchronise(bool on) {
  impl_->resynchronises = on;
  impl_->owed.forget();
  impl_->unsure = false;
}

void RadioLink::wait_for_output() {
  Impl& link = *impl_;
  if (!link.port) return;
  // The counted time, then the port's own word (a real UART's queue); a port that never says
  // so is given drain_limit more.
  const auto given_up_at = link.out_at + drain_limit;
  try {
    for (;;) {
      const auto t = link.now();
      if (t < link.out_at) {
        link.clock.sleep_through(std::chrono::ceil<std::chrono::microseconds>(link.out_at - t));
        continue;
      }
      if (link.port->drain(0) || t >= given_up_at) return;
      link.clock.sleep_through(full_buffer_poll);
    }
  } catch (const PortError& error) {
    throw link.failure_from(error, ErrorCode::device_io_error);
  }
}

void RadioLink::settle(int count) {
  if (count <= 0) return;
  const LinkClock& clock = impl_->clock;
  clock.before_pause();
  clock.settle(count * settle_count_length);
}

RadioAnswer RadioLink::take_waiting() { return impl_->take_waiting(); }

const RadioAnswer& RadioLink::answer_so_far() {
  Impl& link = *impl_;
  link.kept = link.take_waiting();
  return link.kept;
}

RadioAnswer RadioLink::take_answer() {
  Impl& link = *impl_;
  RadioAnswer answer = link.port ? link.own_of(link.timing.take_answer(link)) : RadioAnswer();
  if (link.sharing != nullptr) link.sharing->after_answer(link.last_line, answer);
  return answer;
}

RadioAnswer RadioLink::take_answer_when_whole(int most_counts) {
  Impl& link = *impl_;
  RadioAnswer answer =
      link.port ? link.own_of(link.timing.take_answer_when_whole(
                      link, most_counts * settle_count_length))
                : RadioAnswer();
  if (link.sharing != nullptr) link.sharing->after_answer(link.last_line, answer);
  return answer;
}

void RadioLink::drain_line() {
  Impl& link = *impl_;
  if (!link.port) return;
  const RadioAnswer dropped = link.timing.drain_line(link);
  if (link.resynchronises) link.owed.pay_from(dropped, link.now());
}

void RadioLink::note_unanswered() { impl_->timing.note_unanswered(); }

bool RadioLink::radio_silent() const { return impl_->timing.radio_silent(); }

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
  return std::to_string(radio_line_settings.baud) + "," + radio_line_settings.parity + "," +
         std::to_string(radio_line_settings.data_bits) + "," + std::to_string(line.stop_bits);
}

std::string settings_words() {
  const LineSettings& line = radio_line_settings;
  const char* parity = line.parity == 'e' ? "even" : line.parity == 'o' ? "odd" : "no";
  return std::to_string(line.baud) + " baud, " + std::to_string(line.data_bits) +
         " data bits, " + parity + " parity, " + std::to_string(line.stop_bits) + " stop bits";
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
