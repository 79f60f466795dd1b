// The keyed port a crash puts back to receive: the link names it from "TX;" until "RX;" is out
// or the port is closed, and the crash's one write is "RX;" and byte 13 to it.

#include "base/keyed_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "link/radio_link.h"
#include "support/fake_serial_port.h"

namespace tq27 {
namespace {

class KeyedPort : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe2(pipe_, O_NONBLOCK), 0);
    line_->descriptor = pipe_[1];
  }
  void TearDown() override {
    note_keyed_port(-1);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  // What the crash's write put in the pipe.
  std::string written_for_crash() {
    char buffer[64];
    const ssize_t got = ::read(pipe_[0], buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  }

  int pipe_[2] = {-1, -1};
  testing::FakeClock clock_;
  std::shared_ptr<testing::FakeLine> line_ = std::make_shared<testing::FakeLine>();
};

TEST_F(KeyedPort, NamedFromTransmitUntilReceiveAndTheCrashWritesReceive) {
  RadioLink link(testing::fake_hooks(line_, clock_));
  link.open({"COM1", 2});
  link.send_line("IF;");
  EXPECT_EQ(keyed_port(), -1);
  link.send_line("TX;");
  EXPECT_EQ(keyed_port(), pipe_[1]);
  link.send_line("FA;");  // other lines leave the transmitter as it is
  EXPECT_EQ(keyed_port(), pipe_[1]);
  unkey_for_crash();
  EXPECT_EQ(written_for_crash(), "RX;\r");
  link.send_line("RX;");
  EXPECT_EQ(keyed_port(), -1);
  unkey_for_crash();
  EXPECT_EQ(written_for_crash(), "");
}

TEST_F(KeyedPort, ClosingTheKeyedPortForgetsIt) {
  RadioLink link(testing::fake_hooks(line_, clock_));
  link.open({"COM1", 2});
  link.send_line("TX;");
  ASSERT_EQ(keyed_port(), pipe_[1]);
  link.close();
  // The descriptor may belong to another file by now: a crash writes nothing.
  EXPECT_EQ(keyed_port(), -1);
}

TEST_F(KeyedPort, ATransmitThatFailsToGoOutStillCountsAsKeyed) {
  // Part of "TX;" may have reached the radio before the write failed.
  line_->fail_at_line = 1;
  RadioLink link(testing::fake_hooks(line_, clock_));
  link.open({"COM1", 2});
  EXPECT_THROW(link.send_line("TX;"), Failure);
  EXPECT_EQ(keyed_port(), pipe_[1]);
}

}  // namespace
}  // namespace tq27
