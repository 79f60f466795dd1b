#pragma once
// A radio behind the SerialPort seam (the shared fake serial line), for the status display's
// tests: every command line the program writes is recorded and answered at once by the test's
// responder, and the answer waits in the receive buffer for the next take. No pause takes real
// time.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/radio_link.h"
#include "support/fake_serial_port.h"

namespace tq27::testing {

class FakeSerialRadio {
 public:
  FakeSerialRadio() {
    serial_.line->keep_events = false;  // a screen runs for many cycles
    serial_.line->respond = [this](const std::string& line) {
      // A screen that never leaves would run the test out of memory: end it instead.
      if (lines.size() > max_lines) throw std::runtime_error("the radio got too many lines");
      return respond(line);
    };
  }
  FakeSerialRadio(const FakeSerialRadio&) = delete;
  FakeSerialRadio& operator=(const FakeSerialRadio&) = delete;

  // The command line without its byte 13; returns what the radio sends back (maybe nothing).
  std::function<std::string(const std::string& line)> respond = [](const std::string&) {
    return std::string();
  };

  // Hooks that open this radio's port behind COM1 and COM2.
  LinkHooks hooks() { return serial_.hooks(); }

  static constexpr std::size_t max_lines = 100000;

 private:
  FakeSerial serial_;

 public:
  std::string& written = serial_.line->written;             // every byte, byte 13 included
  std::vector<std::string>& lines = serial_.line->heard;    // the command lines, without 13
  int& opens = serial_.line->opens;
  bool& open = serial_.line->open;
  LineSettings& settings = serial_.line->settings;  // of the last opening
  // What the link did, in order (FakeLine::events); kept only when a test asks for it.
  bool& keep_events = serial_.line->keep_events;
  std::vector<std::string>& events = serial_.line->events;
  std::vector<std::string> events_of(std::initializer_list<std::string_view> kinds) const {
    return serial_.line->events_of(kinds);
  }
};

}  // namespace tq27::testing
