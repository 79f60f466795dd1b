// The fake serial line that the link's, the status display's and the memory screens' tests
// stand on must act as the termios port does, or those tests prove nothing.

#include "support/fake_serial_port.h"

#include <gtest/gtest.h>

#include <string>

namespace tq27::testing {
namespace {

using namespace std::chrono_literals;

struct FakeLineTest : ::testing::Test {
  FakeSerial serial;
  std::unique_ptr<SerialPort> port;

  void open() { port = serial.hooks().open_port("/dev/fake-com1", LineSettings{}); }
  void advance(std::chrono::microseconds length) { serial.clock.now += length; }
};

TEST_F(FakeLineTest, AWriteTakesWhatTheTransmitBufferHasRoomFor) {
  serial.line->transmit_room = 8;
  serial.line->byte_time = 2290us;
  open();
  EXPECT_EQ(port->write("MW0 050001425000020    ;\r"), 8u);  // all at once, not byte by byte
  EXPECT_EQ(port->write("0001425000020    ;\r"), 0u);         // full until a byte leaves
  advance(2290us * 3);
  EXPECT_EQ(port->write("0001425000020    ;\r"), 3u);
  EXPECT_EQ(serial.line->written, "MW0");
  EXPECT_FALSE(port->drain(0));
  advance(2290us * 8);
  EXPECT_TRUE(port->drain(0));
  EXPECT_EQ(serial.line->written, "MW0 0500000");
}

TEST_F(FakeLineTest, BytesQueuedWhenCtsDropsAreHeldUntilItReturns) {
  serial.line->byte_time = 2290us;
  serial.line->lines = lines_off_between(10ms, 500ms);
  serial.line->respond = [](const std::string& line) { return line == "IF;" ? "IF;" : ""; };
  open();
  EXPECT_EQ(port->write("FA00007040500;\rIF;\r"), 19u);
  advance(100ms);
  EXPECT_EQ(port->modem_lines()->cts, false);
  EXPECT_EQ(serial.line->written, "FA000");  // five byte times before CTS went off
  EXPECT_TRUE(serial.line->heard.empty());
  EXPECT_FALSE(port->drain(0));
  advance(450ms);
  EXPECT_TRUE(port->drain(0));
  EXPECT_EQ(serial.line->heard, (std::vector<std::string>{"FA00007040500;", "IF;"}));
  EXPECT_EQ(port->bytes_waiting(), 3);
}

TEST_F(FakeLineTest, ALineThatReachesTheRadioIsAnsweredAndLogged) {
  serial.line->respond = [](const std::string& line) { return line + "!"; };
  open();
  port->write("ID;\r");
  EXPECT_EQ(port->read(port->bytes_waiting()), "ID;!");
  port.reset();
  EXPECT_EQ(serial.line->events, (std::vector<std::string>{"open /dev/fake-com1 4800,n,8,2",
                                                           "write ID;\r", "line ID;",
                                                           "take ID;!", "close"}));
}

}  // namespace
}  // namespace tq27::testing
