#pragma once
// A serial line for unit tests, behaving as the termios port does: a write takes as many
// bytes as the transmit buffer has room for; queued bytes go out on the line only while CTS is
// on (the UART holds them back otherwise), one byte time each; a radio at the far end hears
// every line that reaches it and may answer at once. The modem lines follow a script in time,
// so CTS or DSR can drop in the middle of a line. The clock is fake: the link's pauses
// advance it and nothing takes real time.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/radio_link.h"
#include "link/serial_port.h"

namespace tq27::testing {

struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  std::chrono::microseconds slept{0};
  std::chrono::milliseconds elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(slept);
  }
};

// What the test sets and sees of the line; it outlives the port the link destroys.
struct FakeLine {
  FakeClock* clock = nullptr;

  // --- What the test sets --------------------------------------------------------------
  // The modem lines as a function of the time since the port was opened; nullopt: a device
  // without modem lines (a pseudo-terminal).
  std::function<std::optional<ModemLines>(std::chrono::milliseconds)> lines =
      [](std::chrono::milliseconds) { return std::optional<ModemLines>(ModemLines{}); };
  // The radio: asked once for each command line (without its byte 13) as the line's last
  // byte reaches it; what it returns starts waiting in the receive buffer at once.
  std::function<std::string(const std::string& line)> respond = [](const std::string&) {
    return std::string();
  };
  std::string incoming;                 // bytes the radio has sent and the link not yet read
  // Bytes that reach the receive buffer later, each at its time since the port was opened
  // (in order): a late radio, an adapter that passes an answer on in pieces.
  std::vector<std::pair<std::chrono::milliseconds, std::string>> arrivals;
  std::optional<int> waiting_override;  // what bytes_waiting says, if not incoming's size
  // Room in the transmit buffer; a write takes no more than what is free. 4096 is a Linux
  // tty's buffer; 0 is a device that never takes anything.
  std::size_t transmit_room = 4096;
  // How long one byte takes to leave on the line; zero: queued bytes leave at the next look
  // while CTS is on. 4800 baud with 8n2 is 2.29 ms a byte.
  std::chrono::microseconds byte_time{0};
  bool receive_error = false;  // reported once by receive_errors
  bool drained = true;         // false: the output never leaves, whatever is queued
  std::optional<PortError::Kind> fail_everything;  // every call on the port throws this
  std::optional<PortError::Kind> fail_open;        // the opener throws this
  int fail_at_line = 0;  // the nth line the radio hears (from 1) makes that write throw io
  bool keep_events = true;  // false: no log, for tests that run a screen for long
  int descriptor = -1;      // what the port says its descriptor is

  // --- What the link did ---------------------------------------------------------------
  std::string queued;   // taken by a write, not yet on the line (held while CTS is off)
  std::string written;  // every byte that reached the radio
  std::vector<std::string> heard;  // the command lines the radio heard, without byte 13
  // In order: "open <path> <baud>,<parity>,<data bits>,<stop bits>", "write <bytes taken>",
  // "line <text the radio heard>", "take <bytes read>", "sleep <microseconds>", "close".
  std::vector<std::string> events;
  std::vector<bool> dtr_rts;
  int opens = 0;
  int bytes_waiting_calls = 0;
  int receive_error_calls = 0;
  int discards = 0;
  int write_calls = 0;
  bool open = false;
  bool destroyed = false;
  std::string path;
  LineSettings settings;
  std::chrono::steady_clock::time_point opened_at{};

  std::chrono::steady_clock::time_point now() const {
    return clock != nullptr ? clock->now : std::chrono::steady_clock::time_point{};
  }
  std::optional<ModemLines> lines_at(std::chrono::steady_clock::time_point t) const {
    return lines(std::chrono::duration_cast<std::chrono::milliseconds>(t - opened_at));
  }
  void log(std::string event) {
    if (keep_events) events.push_back(std::move(event));
  }
  // The events whose first word is one of `kinds`, in order.
  std::vector<std::string> events_of(std::initializer_list<std::string_view> kinds) const {
    std::vector<std::string> out;
    for (const auto& event : events) {
      const std::string_view kind = std::string_view(event).substr(0, event.find(' '));
      if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) out.push_back(event);
    }
    return out;
  }
};

// Modem lines that are on except while `from` <= time since opening < `to`, when CTS (and
// DSR, when dsr_too) is off.
inline auto lines_off_between(std::chrono::milliseconds from, std::chrono::milliseconds to,
                              bool dsr_too = false) {
  return [from, to, dsr_too](std::chrono::milliseconds since) {
    const bool off = since >= from && since < to;
    return std::optional<ModemLines>(ModemLines{!off, !(off && dsr_too)});
  };
}

class FakePort : public SerialPort {
 public:
  explicit FakePort(std::shared_ptr<FakeLine> line) : line_(std::move(line)) {
    line_->open = true;
    line_free_at_ = line_->now();
  }
  ~FakePort() override {
    line_->open = false;
    line_->destroyed = true;
    line_->log("close");
  }
  FakePort(const FakePort&) = delete;
  FakePort& operator=(const FakePort&) = delete;

  std::size_t write(std::string_view bytes) override {
    check();
    transmit();
    ++line_->write_calls;
    const std::size_t room = line_->transmit_room - std::min(line_->transmit_room,
                                                             line_->queued.size());
    const std::size_t taken = std::min(bytes.size(), room);
    if (line_->queued.empty()) line_free_at_ = std::max(line_free_at_, line_->now());
    line_->queued.append(bytes.substr(0, taken));
    if (taken > 0) line_->log("write " + std::string(bytes.substr(0, taken)));
    transmit();
    return taken;
  }
  int bytes_waiting() override {
    check();
    transmit();
    arrive_due();
    ++line_->bytes_waiting_calls;
    return line_->waiting_override.value_or(static_cast<int>(line_->incoming.size()));
  }
  std::string read(int count) override {
    check();
    std::string taken = line_->incoming.substr(0, static_cast<std::size_t>(std::max(count, 0)));
    line_->incoming.erase(0, taken.size());
    line_->log("take " + taken);
    return taken;
  }
  std::optional<ModemLines> modem_lines() override {
    check();
    transmit();
    return line_->lines_at(line_->now());
  }
  void set_dtr_rts(bool on) override {
    check();
    line_->dtr_rts.push_back(on);
  }
  bool receive_errors() override {
    check();
    ++line_->receive_error_calls;
    return std::exchange(line_->receive_error, false);
  }
  void discard_input() override {
    check();
    ++line_->discards;
    line_->incoming.clear();
  }
  // The fake clock does not move by itself, so a drain only looks, whatever the timeout.
  int descriptor() const override { return line_->descriptor; }

  void set_stop_bits(int stop_bits) override {
    check();
    line_->settings.stop_bits = stop_bits;
    line_->log("settings " + std::to_string(line_->settings.baud) + "," +
               std::string(1, line_->settings.parity) + "," +
               std::to_string(line_->settings.data_bits) + "," + std::to_string(stop_bits));
  }
  bool drain(int) override {
    check();
    transmit();
    return line_->drained && line_->queued.empty();
  }

 private:
  void check() const {
    if (line_->fail_everything) throw PortError(*line_->fail_everything, "scripted fault", 5);
  }

  static bool cts_on(const std::optional<ModemLines>& lines) { return !lines || lines->cts; }

  // Moves queued bytes onto the line up to the present: one byte time each, none while CTS is
  // off at the moment the byte would start.
  void transmit() {
    const auto now = line_->now();
    while (!line_->queued.empty() && line_->drained) {
      // Held back while CTS is off; the line starts again the millisecond it comes back.
      while (!cts_on(line_->lines_at(line_free_at_))) {
        if (line_free_at_ >= now) return;
        line_free_at_ = std::min(now, line_free_at_ + std::chrono::milliseconds(1));
      }
      if (line_free_at_ + line_->byte_time > now) return;
      line_free_at_ += line_->byte_time;
      const char byte = line_->queued.front();
      line_->queued.erase(0, 1);
      arrive(byte);
    }
  }

  // The scripted arrivals whose time has come join the receive buffer.
  void arrive_due() {
    auto& arrivals = line_->arrivals;
    const auto since = line_->now() - line_->opened_at;
    while (!arrivals.empty() && arrivals.front().first <= since) {
      line_->incoming += arrivals.front().second;
      arrivals.erase(arrivals.begin());
    }
  }

  // One byte reaches the radio; byte 13 ends a command line.
  void arrive(char byte) {
    line_->written += byte;
    if (byte != '\r') {
      partial_line_ += byte;
      return;
    }
    const std::string line = std::exchange(partial_line_, {});
    line_->heard.push_back(line);
    line_->log("line " + line);
    if (static_cast<int>(line_->heard.size()) == line_->fail_at_line) {
      throw PortError(PortError::Kind::io, "scripted device fault", 5);
    }
    line_->incoming += line_->respond(line);
  }

  std::shared_ptr<FakeLine> line_;
  std::chrono::steady_clock::time_point line_free_at_{};
  std::string partial_line_;
};

// Hooks that open a FakePort on `line` and run on `clock`; COM1 and COM2 are /dev/fake-com1
// and /dev/fake-com2. Every sleep is logged on the line.
inline LinkHooks fake_hooks(const std::shared_ptr<FakeLine>& line, FakeClock& clock) {
  line->clock = &clock;
  LinkHooks hooks;
  hooks.open_port = [line](const std::string& path, const LineSettings& settings) {
    if (line->fail_open) throw PortError(*line->fail_open, "no such device", 2);
    ++line->opens;
    line->path = path;
    line->settings = settings;
    line->destroyed = false;
    line->opened_at = line->now();
    line->log("open " + path + " " + std::to_string(settings.baud) + "," +
                           settings.parity + "," + std::to_string(settings.data_bits) + "," +
                           std::to_string(settings.stop_bits));
    return std::unique_ptr<SerialPort>(std::make_unique<FakePort>(line));
  };
  hooks.now = [&clock] { return clock.now; };
  hooks.sleep = [line, &clock](std::chrono::microseconds length) {
    clock.now += length;
    clock.slept += length;
    line->log("sleep " + std::to_string(length.count()));
  };
  hooks.getenv = [](const char* name) -> const char* {
    const std::string variable = name;
    if (variable == "TQ27_COM1") return "/dev/fake-com1";
    if (variable == "TQ27_COM2") return "/dev/fake-com2";
    return nullptr;
  };
  return hooks;
}

// A line and its clock together, for fixtures: hooks() puts the line behind COM1 and COM2.
struct FakeSerial {
  FakeClock clock;
  std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
  LinkHooks hooks() { return fake_hooks(line, clock); }
};

}  // namespace tq27::testing
