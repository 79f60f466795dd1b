#pragma once
// What the memory screens' tests stand on besides the fake terminal and serial line in
// support/: sample answers and banks, and a fresh current folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "base/failure.h"
#include "console/terminal.h"
#include "support/fake_terminal.h"
#include "support/terminal_keys.h"
#include "link/radio_link.h"
#include "link/radio_line.h"
#include "memory/memory_bank.h"

namespace tq27::memory_testing {

// The radio's answer to "MR" n "0" channel ";": 24 characters, frequency in hertz (11 digits)
// at positions 7-17, the mode digit at 18.
inline std::string memory_answer(char n, int channel, const std::string& hertz, char mode) {
  const std::string digits = std::to_string(100 + channel).substr(1);
  return std::string("MR") + n + " " + digits + hertz + mode + "0    ;";
}

// A bank as a radio with every channel in use would fill it: channel c on 14.2cc.c0 MHz in
// USB, shown 14.2cc.c0 (the split channels transmit 100 kHz higher in LSB).
inline std::string receive_hertz(int channel) {
  const std::string digits = std::to_string(100 + channel).substr(1);
  return "00014" + std::string("2") + digits + digits.substr(1) + "00";
}
inline std::string transmit_hertz(int channel) {
  const std::string digits = std::to_string(100 + channel).substr(1);
  return "00014" + std::string("3") + digits + digits.substr(1) + "00";
}

inline MemoryBank full_bank() {
  MemoryBank bank;
  for (int channel = 0; channel < memory_channels; ++channel) {
    const auto index = static_cast<std::size_t>(channel);
    bank.receive_answer[index] = memory_answer('0', channel, receive_hertz(channel), '2');
    bank.mode_label[index] = memory_mode_label(bank.receive_answer[index]);
  }
  for (int channel = first_split_channel; channel < memory_channels; ++channel) {
    bank.transmit_answer_of(channel) = memory_answer('1', channel, transmit_hertz(channel), '1');
  }
  return bank;
}

// A read-out with no radio: every answer empty, every label three lines.
inline MemoryBank silent_bank() {
  MemoryBank bank;
  for (auto& label : bank.mode_label) label = memory_mode_label("");
  return bank;
}

inline const std::string lines3 = "\xC4\xC4\xC4";

// Text placed at a column of an otherwise blank 80-column row.
inline std::string row_with(int column, const std::string& text) {
  std::string line(80, ' ');
  line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return line;
}

// A fresh, empty current folder for the test, removed afterwards.
class InFreshFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    char name[] = "/tmp/tq27-memory-test.XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  static std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The names in the folder, sorted.
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;

 private:
  std::filesystem::path previous_;
};

}  // namespace tq27::memory_testing
