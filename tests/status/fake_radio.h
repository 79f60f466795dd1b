#pragma once
// A radio behind a fake serial port, for the status display's tests: every command line the
// program writes is recorded and answered at once by the test's responder, and the answer
// waits in the receive buffer for the next take. No pause takes real time.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/radio_link.h"
#include "link/serial_port.h"

namespace tq27::testing {

class FakeRadio {
 public:
  FakeRadio() { current() = this; }
  ~FakeRadio() { current() = nullptr; }
  FakeRadio(const FakeRadio&) = delete;
  FakeRadio& operator=(const FakeRadio&) = delete;

  // The command line without its byte 13; returns what the radio sends back (maybe nothing).
  std::function<std::string(const std::string& line)> respond = [](const std::string&) {
    return std::string();
  };

  std::string written;             // every byte, byte 13 included
  std::vector<std::string> lines;  // the command lines, without byte 13
  std::string waiting;             // bytes sent back and not yet taken
  static constexpr std::size_t max_lines = 100000;
  int opens = 0;
  bool open = false;
  LineSettings settings;  // of the last opening

  // Hooks that open this radio's port and never sleep.
  static LinkHooks hooks() {
    LinkHooks hooks;
    hooks.open_port = &open_port;
    hooks.sleep = [](std::chrono::microseconds) {};
    hooks.getenv = [](const char*) -> const char* { return "/dev/fake-radio"; };
    return hooks;
  }

 private:
  class Port : public SerialPort {
   public:
    explicit Port(FakeRadio& radio) : radio_(radio) {}
    ~Port() override { radio_.open = false; }
    std::size_t write(std::string_view bytes) override {
      for (const char c : bytes) {
        radio_.written += c;
        if (c != '\r') {
          line_ += c;
          continue;
        }
        radio_.lines.push_back(line_);
        // A screen that never leaves would run the test out of memory: end it instead.
        if (radio_.lines.size() > max_lines) {
          throw std::runtime_error("the radio got too many lines");
        }
        radio_.waiting += radio_.respond(line_);
        line_.clear();
      }
      return bytes.size();
    }
    int bytes_waiting() override { return static_cast<int>(radio_.waiting.size()); }
    std::string read(int count) override {
      std::string bytes = radio_.waiting.substr(0, static_cast<std::size_t>(count));
      radio_.waiting.erase(0, static_cast<std::size_t>(count));
      return bytes;
    }
    std::optional<ModemLines> modem_lines() override { return ModemLines{}; }
    void set_dtr_rts(bool) override {}
    bool receive_errors() override { return false; }
    void discard_input() override { radio_.waiting.clear(); }
    bool drain(int) override { return true; }

   private:
    FakeRadio& radio_;
    std::string line_;
  };

  static FakeRadio*& current() {
    static FakeRadio* radio = nullptr;
    return radio;
  }

  static std::unique_ptr<SerialPort> open_port(const std::string&, const LineSettings& settings) {
    FakeRadio& radio = *current();
    ++radio.opens;
    radio.settings = settings;
    radio.open = true;
    return std::make_unique<Port>(radio);
  }
};

}  // namespace tq27::testing
