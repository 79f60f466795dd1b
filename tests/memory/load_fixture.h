#pragma once
// A load without a radio: the fake serial line behind the link (wire), a scripted keyboard,
// and a fresh temporary folder as the current folder, where the test puts PVN440.MEM.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "link/radio_link.h"
#include "link/serial_port.h"
#include "support/fake_serial_port.h"
#include "support/fake_terminal.h"
#include "support/screen_line.h"

namespace tq27::testing {

struct LoadFixture : ::testing::Test {
  FakeTerminal terminal;
  Console console{terminal};
  ScreenLine screen_line{{}, "COM2", {}};
  FakeSerial serial;
  std::shared_ptr<FakeLine>& wire = serial.line;
  std::vector<std::string> rows_at_pause;  // row 15 each time the link is about to pause
  std::filesystem::path folder;
  std::filesystem::path previous_folder;

  void SetUp() override {
    terminal.end_on_empty_poll = true;  // the load looks for a key between writes
    previous_folder = std::filesystem::current_path();
    char name[] = "/tmp/tq27-load-test.XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder = name;
    std::filesystem::current_path(folder);

    screen_line.hooks = serial.hooks();
    screen_line.hooks.before_pause = [this] { rows_at_pause.push_back(row(console, 15)); };
  }

  void TearDown() override {
    std::filesystem::current_path(previous_folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  static void write_memory_file(const std::string& bytes) {
    std::ofstream("PVN440.MEM", std::ios::binary) << bytes;
  }

  // Something on the screen before the load, as the main menu leaves it.
  void draw_menu() {
    console.locate(10, 28);
    console.print_line("ALT L to Load Memories into Radio");
  }

  // What each write handed the port.
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& event : wire->events_of({"write"})) out.push_back(event.substr(6));
    return out;
  }
  // What the link did: open, write, sleep and close.
  std::vector<std::string> link_events() const {
    return wire->events_of({"open", "write", "sleep", "close"});
  }

  bool screen_blank() const {
    for (int r = 1; r <= 25; ++r) {
      if (row(console, r) != std::string(80, ' ')) return false;
    }
    return true;
  }
};

// A row without its trailing blanks.
inline std::string trimmed(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// One memory-file line per field, as the memory pages save them.
inline std::string saved_file(const std::vector<std::string>& fields) {
  std::string file;
  for (const auto& field : fields) file += "\"" + field + "\"\r\n";
  return file;
}

inline std::string two_digits(int n) {
  return std::string(1, char('0' + n / 10)) + char('0' + n % 10);
}
inline std::string eleven_digits(long long hz) {
  std::string digits = std::to_string(hz);
  return std::string(11 - digits.size(), '0') + digits;
}

// A radio's answers as the read-out stores them, a sound file's 110 fields: receive data of
// channel c at 3.5 MHz plus c x 250.01 kHz, modes cycling LSB, USB, CW, FM, AM, FSK; transmit
// data of 90-99 on 40 m, CW.
inline std::vector<std::string> radio_fields() {
  std::vector<std::string> fields;
  for (int c = 0; c < 100; ++c) {
    fields.push_back("MR0 " + two_digits(c) + eleven_digits(3500000 + c * 250010LL) +
                     char('1' + c % 6) + "0    ;");
  }
  for (int c = 90; c < 100; ++c) {
    fields.push_back("MR1 " + two_digits(c) + eleven_digits(7000000 + c * 1000LL) + "30    ;");
  }
  return fields;
}

// The fields with line `line` (1-110) replaced.
inline std::vector<std::string> with_line(std::vector<std::string> fields, int line,
                                          std::string text) {
  fields.at(static_cast<std::size_t>(line - 1)) = std::move(text);
  return fields;
}

}  // namespace tq27::testing
