// The radio on another computer: tq27 on the operator's pseudo-terminal (socat), over TCP on
// 127.0.0.1, to Debian's ser2net serving the simulated radio's line at 4800n82. The status
// display and the memory read-out work through it as on a local port.

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"

namespace tq27::e2e {
namespace {

std::string two_digits(int channel) { return std::to_string(100 + channel).substr(1); }

class RemoteRadio : public ::testing::Test {
 protected:
  Simulator sim;
  NetworkBridge bridge{sim};
  TerminalSession session{program_command(), program_options(bridge)};

  void TearDown() override {
    if (HasFailure()) std::cerr << bridge.logs();
  }
};

TEST_F(RemoteRadio, StatusDisplayShowsAndSetsTheRadio) {
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-d");
  ASSERT_TRUE(session.wait_for("Receiving"));
  EXPECT_EQ(session.row(9),
            "   ║  14.250.00 │  USB   │ + 0.00  │       │     Receiving              ║");
  EXPECT_EQ(session.row(14),
            "   ║    A    │  00  │  14.250.00  │  07.050.00  │  01.840.00  LSB       ║");
  EXPECT_TRUE(sim.wait_received("IF;\rFA;\rFB;\rMR0000;\rIF;\r"));

  // A command goes out through the bridge and the next cycle shows its effect.
  session.key("F3");
  EXPECT_TRUE(sim.wait_received("SP1;\r"));
  EXPECT_TRUE(session.wait_for_row(7, "Split"));
  EXPECT_TRUE(session.wait_for_row(9, "ON"));

  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
}

TEST_F(RemoteRadio, MemoryChannelsAreReadWhole) {
  ASSERT_TRUE(start_program_at_menu(session));
  const std::size_t before = sim.received().size();
  session.key("M-m");
  ASSERT_TRUE(session.wait_for("Alt S  Save All Memories to Disk", std::chrono::seconds(40)));
  EXPECT_EQ(session.row(5),
            "00  01.840.00  LSB        01  01.910.00  LSB        02  03.560.00   CW");
  EXPECT_EQ(session.row(6),
            "03  03.700.00  LSB        04  03.790.00  LSB        05  07.030.00   CW");

  std::string queries;
  for (int channel = 0; channel <= 99; ++channel) queries += "MR00" + two_digits(channel) + ";\r";
  for (int channel = 90; channel <= 99; ++channel) queries += "MR10" + two_digits(channel) + ";\r";
  EXPECT_EQ(sim.received().substr(before), queries);

  // Saved as taken: 110 answers, none cut or shifted by the bridge.
  session.key("M-s");
  const std::string saved = session.workdir() + "/PVN440.MEM";
  ASSERT_TRUE(session.wait_for("Alt S  Save All Memories to Disk"));
  std::string text;
  for (int i = 0; i < 250 && (text = read_file(saved)).size() < 110 * 28; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(text.size(), 110u * 28u) << text;
  for (std::size_t line = 0; line < 110; ++line) {
    const std::string entry = text.substr(line * 28, 28);
    EXPECT_EQ(entry.substr(0, 3), "\"MR") << line;
    EXPECT_EQ(entry.substr(25), "\"\r\n") << line;
  }
}

}  // namespace
}  // namespace tq27::e2e
