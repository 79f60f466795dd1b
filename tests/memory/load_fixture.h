#pragma once
// A load without a radio: a recording serial port behind the link, a scripted keyboard, and a
// fresh temporary folder as the current folder, where the test puts PVN440.MEM.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/failure.h"
#include "link/radio_link.h"
#include "link/run_state.h"
#include "link/serial_port.h"
#include "support/fake_terminal.h"

namespace tq27::testing {

// What the link did on the line, in order: "open <path> <baud>,<parity>,<data>,<stop>",
// "write <bytes>", "sleep <microseconds>", "close".
struct LoadWire {
  std::vector<std::string> events;
  std::string written;
  bool cts = true;
  std::chrono::steady_clock::time_point now{};
  std::vector<std::string> rows_at_pause;  // row 15 each time the link is about to pause
  bool fail_open = false;
};

class RecordingPort : public SerialPort {
 public:
  explicit RecordingPort(std::shared_ptr<LoadWire> wire) : wire_(std::move(wire)) {}
  ~RecordingPort() override { wire_->events.push_back("close"); }
  std::size_t write(std::string_view bytes) override {
    wire_->events.push_back("write " + std::string(bytes));
    wire_->written += bytes;
    return bytes.size();
  }
  int bytes_waiting() override { return 0; }
  std::string read(int) override { return {}; }
  std::optional<ModemLines> modem_lines() override { return ModemLines{wire_->cts, true}; }
  void set_dtr_rts(bool) override {}
  bool receive_errors() override { return false; }
  void discard_input() override {}
  bool drain(int) override { return true; }

 private:
  std::shared_ptr<LoadWire> wire_;
};

struct LoadFixture : ::testing::Test {
  FakeTerminal terminal;
  Console console{terminal};
  RunState run{console, "COM2", {}, {}, {}, {}};
  std::shared_ptr<LoadWire> wire = std::make_shared<LoadWire>();
  std::filesystem::path folder;
  std::filesystem::path previous_folder;

  void SetUp() override {
    previous_folder = std::filesystem::current_path();
    char name[] = "/tmp/tq27-load-test.XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder = name;
    std::filesystem::current_path(folder);

    run.link_hooks.getenv = [](const char* variable) -> const char* {
      return std::string(variable) == "TQ27_COM2" ? "/dev/fake-com2" : nullptr;
    };
    run.link_hooks.open_port = [w = wire](const std::string& path, const LineSettings& s) {
      if (w->fail_open) throw PortError(PortError::Kind::missing, "no such device", 2);
      w->events.push_back("open " + path + " " + std::to_string(s.baud) + "," + s.parity + "," +
                          std::to_string(s.data_bits) + "," + std::to_string(s.stop_bits));
      return std::unique_ptr<SerialPort>(std::make_unique<RecordingPort>(w));
    };
    run.link_hooks.now = [w = wire] { return w->now; };
    run.link_hooks.sleep = [w = wire](std::chrono::microseconds length) {
      w->now += length;
      w->events.push_back("sleep " + std::to_string(length.count()));
    };
    run.link_hooks.before_pause = [this] { wire->rows_at_pause.push_back(row(console, 15)); };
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

  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& event : wire->events) {
      if (event.rfind("write ", 0) == 0) out.push_back(event.substr(6));
    }
    return out;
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

}  // namespace tq27::testing
