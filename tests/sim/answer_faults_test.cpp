#include "answer_faults.h"

#include <gtest/gtest.h>

#include "radio_model.h"

namespace tq27sim {
namespace {

bool has_control(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || byte >= 0x80) return true;
  }
  return false;
}

TEST(ControlBytes, LandInTheShownFieldsAndKeepTheLength) {
  RadioModel radio(Model::ts440);
  const std::string status = radio.status_answer();
  const std::string spoiled = with_control_bytes(status);
  ASSERT_EQ(spoiled.size(), status.size());
  EXPECT_EQ(spoiled.substr(0, 2), "IF");
  EXPECT_EQ(spoiled.substr(5, 4), "\x1b[2J");                  // positions 6-9
  EXPECT_EQ(spoiled.substr(9, 3), std::string("\x07\x00\x9b", 3));
  EXPECT_EQ(spoiled[18], '\x1b');                             // offset sign
  EXPECT_EQ(spoiled.substr(26), status.substr(26));           // channel on: untouched

  const std::string memory = radio.memory_answer(false, 15);
  const std::string spoiled_memory = with_control_bytes(memory);
  ASSERT_EQ(spoiled_memory.size(), 24u);
  EXPECT_EQ(spoiled_memory.substr(0, 9), memory.substr(0, 9));
  EXPECT_TRUE(has_control(spoiled_memory.substr(9, 7)));
  EXPECT_EQ(spoiled_memory[17], '\x1b');

  EXPECT_EQ(with_control_bytes("FA00014250000;"), "FA00014250000;");
  EXPECT_EQ(with_control_bytes("IF"), "IF");  // short answers are not overrun
}

TEST(Garbage, IsPrintableOfTheSameLengthAndNotTheAnswer) {
  std::mt19937 random(1);
  for (const std::string answer : {"IF00014250000     +000000 0002000    ;", "ID004;", "?;"}) {
    for (int i = 0; i < 50; ++i) {
      const std::string garbage = garbage_like(answer, random);
      ASSERT_EQ(garbage.size(), answer.size());
      EXPECT_FALSE(has_control(garbage)) << garbage;
      EXPECT_NE(garbage.substr(0, 2), answer.substr(0, 2));
      EXPECT_EQ(garbage.find(';'), std::string::npos);
    }
  }
}

TEST(Flood, OverrunsTheProgramsBuffer) {
  const std::string flood = flood_of("FA00014250000;");
  EXPECT_GT(flood.size(), 512u);
  EXPECT_EQ(flood.substr(0, 14), "FA00014250000;");
  EXPECT_EQ(flood.size() % 14, 0u);
}

}  // namespace
}  // namespace tq27sim
