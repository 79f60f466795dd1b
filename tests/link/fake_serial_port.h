#pragma once
// A scripted serial line for link tests: a fake clock that the link's sleeps advance, and a
// port whose lines, incoming bytes and faults the test sets, recording what the link did.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

// What the test sees of the line; it outlives the port the link destroys.
struct FakeLine {
  FakeClock* clock = nullptr;
  // The modem lines as a function of the time since the port was opened; nullopt: a device
  // without modem lines.
  std::function<std::optional<ModemLines>(std::chrono::milliseconds)> lines =
      [](std::chrono::milliseconds) { return std::optional<ModemLines>(ModemLines{}); };
  std::string incoming;                    // bytes the radio has sent
  // Bytes that reach the receive buffer later: at each time since the port was opened.
  std::vector<std::pair<std::chrono::milliseconds, std::string>> arrivals;
  std::optional<int> waiting_override;     // what bytes_waiting says, if not incoming's size
  std::size_t write_limit = std::string::npos;  // bytes taken per write call
  // The driver's side of sending, as a real port with hardware flow control has it: bytes
  // written wait in its transmit buffer and go on the line one character time apart, only
  // while CTS is on. `written` is what the link handed over, `on_line` what went out.
  std::string on_line;
  std::chrono::microseconds character_time{2290};
  bool receive_error = false;              // reported once by receive_errors
  bool drained = true;
  std::optional<PortError::Kind> fail_everything;  // every call throws this

  // What the link did.
  std::string written;
  std::vector<bool> dtr_rts;
  int opens = 0;
  int bytes_waiting_calls = 0;
  int receive_error_calls = 0;
  int discards = 0;
  int write_calls = 0;
  bool destroyed = false;
  std::string path;
  LineSettings settings;
  std::chrono::steady_clock::time_point opened_at{};
  std::chrono::steady_clock::time_point sent_until{};  // how far the transmitter has run

  // Runs the transmitter up to the clock's time.
  void transmit() {
    if (clock == nullptr) return;
    if (sent_until < opened_at) sent_until = opened_at;
    while (on_line.size() < written.size() && sent_until + character_time <= clock->now) {
      sent_until += character_time;
      const auto since =
          std::chrono::duration_cast<std::chrono::milliseconds>(sent_until - opened_at);
      const auto now_lines = lines(since);
      if (!now_lines || now_lines->cts) on_line += written[on_line.size()];
    }
    if (on_line.size() == written.size()) sent_until = clock->now;
  }
};

class FakePort : public SerialPort {
 public:
  explicit FakePort(std::shared_ptr<FakeLine> line) : line_(std::move(line)) {}
  ~FakePort() override { line_->destroyed = true; }

  std::size_t write(std::string_view bytes) override {
    check();
    ++line_->write_calls;
    const std::size_t taken = std::min(bytes.size(), line_->write_limit);
    line_->written.append(bytes.substr(0, taken));
    return taken;
  }
  int bytes_waiting() override {
    check();
    ++line_->bytes_waiting_calls;
    const auto since = line_->clock->now - line_->opened_at;
    auto& arrivals = line_->arrivals;
    while (!arrivals.empty() && arrivals.front().first <= since) {
      line_->incoming += arrivals.front().second;
      arrivals.erase(arrivals.begin());
    }
    return line_->waiting_override.value_or(static_cast<int>(line_->incoming.size()));
  }
  std::string read(int count) override {
    check();
    std::string taken = line_->incoming.substr(0, static_cast<std::size_t>(count));
    line_->incoming.erase(0, taken.size());
    return taken;
  }
  std::optional<ModemLines> modem_lines() override {
    check();
    const auto since = line_->clock->now - line_->opened_at;
    return line_->lines(std::chrono::duration_cast<std::chrono::milliseconds>(since));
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
  bool drain(int) override {
    check();
    return line_->drained;
  }

 private:
  void check() {
    if (line_->fail_everything) throw PortError(*line_->fail_everything, "scripted fault", 5);
    line_->transmit();
  }
  std::shared_ptr<FakeLine> line_;
};

// Hooks that open a FakePort on `line` and run on `clock`; COM1 and COM2 map to fixed names.
inline LinkHooks fake_hooks(const std::shared_ptr<FakeLine>& line, FakeClock& clock) {
  line->clock = &clock;
  LinkHooks hooks;
  hooks.open_port = [line](const std::string& path, const LineSettings& settings) {
    ++line->opens;
    line->path = path;
    line->settings = settings;
    line->destroyed = false;
    line->opened_at = line->clock->now;
    return std::unique_ptr<SerialPort>(std::make_unique<FakePort>(line));
  };
  hooks.now = [&clock] { return clock.now; };
  hooks.sleep = [&clock](std::chrono::microseconds length) {
    clock.now += length;
    clock.slept += length;
  };
  hooks.getenv = [](const char* name) -> const char* {
    const std::string variable = name;
    if (variable == "TQ27_COM1") return "/dev/fake-com1";
    if (variable == "TQ27_COM2") return "/dev/fake-com2";
    return nullptr;
  };
  return hooks;
}

}  // namespace tq27::testing
