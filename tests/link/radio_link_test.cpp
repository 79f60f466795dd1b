// RadioLink's logic over a scripted port and a fake clock: settings texts, handshake
// time-outs, the take's rules and a close that never hangs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "support/fake_serial_port.h"
#include "support/status_answer.h"
#include "link/radio_link.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeLine;

class LinkTest : public ::testing::Test {
 protected:
  LinkHooks hooks() { return testing::fake_hooks(line_, clock_); }

  // The failure `action` raises; fails the test when it raises none.
  template <typename Action>
  Failure failure_of(Action action) {
    try {
      action();
    } catch (const Failure& failure) {
      return failure;
    }
    ADD_FAILURE() << "no Failure raised";
    return Failure(ErrorCode::illegal_function_call, Module::console);
  }

  static std::optional<ModemLines> lines(bool cts, bool dsr) { return ModemLines{cts, dsr}; }

  FakeClock clock_;
  std::shared_ptr<FakeLine> line_ = std::make_shared<FakeLine>();
};

// --- Opening ---------------------------------------------------------------------------

struct GoodLine {
  LineChoice line;
  const char* path;
  const char* device_text;
};

TEST_F(LinkTest, LineChoicePicksTheDeviceAndStopBits) {
  const GoodLine cases[] = {
      {{"COM1", 2}, "/dev/fake-com1", "COM1:4800,n,8,2"},
      {{"COM2", 1}, "/dev/fake-com2", "COM2:4800,n,8,1"},
      {{"COM1", 1}, "/dev/fake-com1", "COM1:4800,n,8,1"},
      {{"COM2", 2}, "/dev/fake-com2", "COM2:4800,n,8,2"},
  };
  for (const GoodLine& c : cases) {
    SCOPED_TRACE(c.device_text);
    EXPECT_EQ(device_text(c.line), c.device_text);
    line_ = std::make_shared<FakeLine>();
    RadioLink link(hooks());
    link.open(c.line);
    EXPECT_TRUE(link.is_open());
    EXPECT_EQ(line_->path, c.path);
    EXPECT_EQ(line_->settings.baud, 4800);
    EXPECT_EQ(line_->settings.parity, 'n');
    EXPECT_EQ(line_->settings.data_bits, 8);
    EXPECT_EQ(line_->settings.stop_bits, c.line.stop_bits);
    EXPECT_EQ(link.stop_bits(), c.line.stop_bits);
    EXPECT_EQ(line_->dtr_rts, std::vector<bool>{true});
  }
}

TEST_F(LinkTest, LineThatDoesNotExistIsDeviceUnavailableAndOpensNothing) {
  const LineChoice cases[] = {
      {"", 2}, {"COM3", 2}, {"com1", 2}, {"COM1", 0}, {"COM1", 3}, {"COM1\x1b[2J", 2},
  };
  for (const LineChoice& choice : cases) {
    SCOPED_TRACE(printable_text(device_text(choice)));
    RadioLink link(hooks());
    const Failure failure = failure_of([&] { link.open(choice); });
    EXPECT_EQ(failure.code(), ErrorCode::device_unavailable);
    EXPECT_EQ(failure.module(), Module::link);
    EXPECT_NE(failure.host_detail().find("no such line"), std::string::npos);
    // The detail goes to stderr: no control byte in it.
    for (const char c : failure.host_detail()) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
    EXPECT_FALSE(link.is_open());
  }
  EXPECT_EQ(line_->opens, 0);
}

TEST_F(LinkTest, StopBitsChangeOnTheOpenLinkAfterItsOutputHasLeft) {
  line_->byte_time = std::chrono::microseconds(2290);
  RadioLink link(hooks());
  link.open({"COM1", 2});
  link.send_line("ID;");
  link.set_stop_bits(1);
  EXPECT_EQ(link.stop_bits(), 1);
  EXPECT_EQ(line_->settings.stop_bits, 1);
  // The command was on the line before the setting changed under it.
  EXPECT_EQ(line_->events_of({"line", "settings"}),
            (std::vector<std::string>{"line ID;", "settings 4800,n,8,1"}));
  EXPECT_EQ(line_->opens, 1);
}

TEST(DevicePathFor, MapsTheTwoPortsThroughTheEnvironment) {
  const auto env = [](const char* com1, const char* com2) {
    return [com1, com2](const char* name) -> const char* {
      return std::string(name) == "TQ27_COM1" ? com1 : std::string(name) == "TQ27_COM2" ? com2
                                                                                         : nullptr;
    };
  };
  struct Case {
    const char* port;
    const char* com1;
    const char* com2;
    std::string path;
  };
  const Case cases[] = {
      {"COM1", nullptr, nullptr, "/dev/ttyS0"},
      {"COM2", nullptr, nullptr, "/dev/ttyS1"},
      {"COM1", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB0"},
      {"COM2", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB1"},
      {"COM1", "", nullptr, "/dev/ttyS0"},  // set but empty: the default
      {"COM3", "/dev/ttyUSB0", "/dev/ttyUSB1", ""},
      {"", "/dev/ttyUSB0", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port) + " " + (c.com1 ? c.com1 : "-"));
    EXPECT_EQ(device_path_for(c.port, env(c.com1, c.com2)), c.path);
  }
}

TEST_F(LinkTest, OpenerFaultsBecomeDeviceUnavailableNamingThePath) {
  struct Case {
    PortError::Kind kind;
    const char* reason;
  };
  const Case cases[] = {
      {PortError::Kind::missing, "no such device"},
      {PortError::Kind::busy, "in use by another program"},
      {PortError::Kind::not_permitted, "permission denied; join the group dialout"},
      {PortError::Kind::unsupported, "not a serial device"},
      {PortError::Kind::io, "cannot open: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    LinkHooks failing = hooks();
    failing.open_port = [c](const std::string&, const LineSettings&) -> std::unique_ptr<SerialPort> {
      throw PortError(c.kind, c.reason);
    };
    RadioLink link(failing);
    const Failure failure = failure_of([&] { link.open({"COM1", 2}); });
    EXPECT_EQ(failure.code(), ErrorCode::device_unavailable);
    EXPECT_EQ(failure.host_detail(), std::string("/dev/fake-com1: ") + c.reason);
    EXPECT_FALSE(link.is_open());
  }
}

TEST_F(LinkTest, DsrOffTimesOutAfterTenSecondsAndReleasesThePort) {
  line_->lines = [](std::chrono::milliseconds) { return lines(true, false); };
  int pauses = 0;
  LinkHooks h = hooks();
  h.before_pause = [&pauses] { ++pauses; };
  RadioLink link(h);
  const Failure failure = failure_of([&] { link.open({"COM1", 2}); });
  EXPECT_EQ(failure.code(), ErrorCode::device_timeout);
  EXPECT_NE(failure.host_detail().find("data-set-ready"), std::string::npos);
  EXPECT_GE(clock_.elapsed(), 10000ms);
  EXPECT_LE(clock_.elapsed(), 10050ms);
  // Nothing is held while the report waits for its key.
  EXPECT_FALSE(link.is_open());
  EXPECT_TRUE(line_->destroyed);
  EXPECT_EQ(line_->dtr_rts, (std::vector<bool>{true, false}));
  // Signals are looked at while waiting, not only after ten seconds.
  EXPECT_GT(pauses, 100);
}

TEST_F(LinkTest, OpenWaitsForDsrAndThenStartsWithAnEmptyBuffer) {
  line_->lines = [](std::chrono::milliseconds since) { return lines(false, since >= 3000ms); };
  line_->incoming = "noise before the radio was ready";
  RadioLink link(hooks());
  link.open({"COM1", 2});  // CTS plays no part in opening
  EXPECT_GE(clock_.elapsed(), 3000ms);
  EXPECT_LT(clock_.elapsed(), 3050ms);
  EXPECT_EQ(link.take_waiting(), "");
}

TEST_F(LinkTest, LinesTheDeviceCannotReportCountAsOn) {
  line_->lines = [](std::chrono::milliseconds) { return std::optional<ModemLines>(); };
  RadioLink link(hooks());
  link.open({"COM1", 2});
  link.send_line("FA;");
  EXPECT_EQ(line_->written, "FA;\r");
  EXPECT_EQ(clock_.elapsed(), 0ms);
}

// --- Sending ---------------------------------------------------------------------------

TEST_F(LinkTest, HandshakeOffWhenSendingTimesOutAfterOneSecond) {
  struct Case {
    const char* name;
    bool cts;
    bool dsr_after_open;
  };
  const Case cases[] = {{"CTS off", false, true}, {"DSR off", true, false}, {"both off", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line_ = std::make_shared<FakeLine>();
    clock_ = {};
    line_->lines = [c](std::chrono::milliseconds since) {
      return lines(c.cts, since == 0ms || c.dsr_after_open);
    };
    RadioLink link(hooks());
    link.open({"COM1", 2});
    clock_.now += 1ms;
    clock_.slept = {};
    const Failure failure = failure_of([&] { link.send_line("IF;"); });
    EXPECT_EQ(failure.code(), ErrorCode::device_timeout);
    EXPECT_GE(clock_.elapsed(), 1000ms);
    EXPECT_LE(clock_.elapsed(), 1050ms);
    EXPECT_EQ(line_->written, "");
  }
}

TEST_F(LinkTest, SendingResumesWhenTheHandshakeReturnsInTime) {
  line_->lines = [](std::chrono::milliseconds since) { return lines(since >= 900ms, true); };
  RadioLink link(hooks());
  link.open({"COM1", 2});
  link.send_line("SP1;");
  EXPECT_EQ(line_->written, "SP1;\r");
  EXPECT_GE(clock_.elapsed(), 900ms);
}

// A port with hardware flow control takes the whole line at once; while the radio holds CTS
// off, the bytes wait in the driver and go out when it comes back.
TEST_F(LinkTest, BytesHeldBackWhileCtsIsOffGoOutWhenItReturns) {
  line_->byte_time = 2290us;
  line_->lines = testing::lines_off_between(3ms, 500ms);
  RadioLink link(hooks());
  link.open({"COM1", 2});
  link.send_line("MD2;");
  EXPECT_EQ(line_->write_calls, 1);
  EXPECT_EQ(line_->written + line_->queued, "MD2;\r");
  link.settle(200);  // 250 ms: CTS is still off
  link.take_waiting();
  EXPECT_EQ(line_->written, "MD");
  link.settle(240);  // to 550 ms
  link.take_waiting();
  EXPECT_EQ(line_->written, "MD2;\r");
  link.send_line("IF;");
  EXPECT_EQ(line_->written + line_->queued, "MD2;\rIF;\r");
}

TEST_F(LinkTest, CtsOffForASecondWithBytesHeldIsATimeoutAtTheNextLine) {
  line_->byte_time = 2290us;
  line_->lines = testing::lines_off_between(3ms, 10000ms);
  RadioLink link(hooks());
  link.open({"COM1", 2});
  link.send_line("MD2;");
  link.settle(150);
  const Failure failure = failure_of([&] { link.send_line("IF;"); });
  EXPECT_EQ(failure.code(), ErrorCode::device_timeout);
  EXPECT_GE(clock_.elapsed(), 187ms + 1000ms);
  EXPECT_EQ(line_->written, "MD");
  EXPECT_EQ(line_->queued, "2;\r");
}

TEST_F(LinkTest, LinesAreCheckedBeforeEveryPieceTheDeviceTakes) {
  // A transmit buffer with room for one byte; CTS drops after the second byte.
  line_->transmit_room = 1;
  auto* written = &line_->written;
  line_->lines = [written](std::chrono::milliseconds) { return lines(written->size() < 2, true); };
  RadioLink link(hooks());
  link.open({"COM1", 2});
  const Failure failure = failure_of([&] { link.send_line("MD2;"); });
  EXPECT_EQ(failure.code(), ErrorCode::device_timeout);
  EXPECT_EQ(line_->written, "MD");
}

TEST_F(LinkTest, ALineTheDeviceTakesInPiecesArrivesWholeAndInOrder) {
  // Room for three bytes, each 2.29 ms on the line: the link waits for room as it goes.
  line_->transmit_room = 3;
  line_->byte_time = 2290us;
  RadioLink link(hooks());
  link.open({"COM1", 2});
  link.send_line("MW0 050001425000020    ;");
  EXPECT_EQ(line_->written + line_->queued, "MW0 050001425000020    ;\r");
  EXPECT_GE(clock_.elapsed(), 50ms);  // 22 bytes had to wait for room
}

TEST_F(LinkTest, ATransmitBufferThatNeverEmptiesIsATimeoutNotAHang) {
  line_->transmit_room = 0;
  RadioLink link(hooks());
  link.open({"COM1", 2});
  const Failure failure = failure_of([&] { link.send_line("IF;"); });
  EXPECT_EQ(failure.code(), ErrorCode::device_timeout);
  EXPECT_GE(clock_.elapsed(), 1000ms);
  EXPECT_LE(clock_.elapsed(), 1050ms);
}

TEST_F(LinkTest, AWriteErrorIsDeviceIoError) {
  RadioLink link(hooks());
  link.open({"COM1", 2});
  line_->fail_everything = PortError::Kind::io;
  const Failure failure = failure_of([&] { link.send_line("IF;"); });
  EXPECT_EQ(failure.code(), ErrorCode::device_io_error);
  EXPECT_EQ(failure.host_detail(), "/dev/fake-com1: scripted fault");
}

// --- Taking ----------------------------------------------------------------------------

TEST_F(LinkTest, TheFillIsReadOnceAndTheRestWaitsForTheNextTake) {
  RadioLink link(hooks());
  link.open({"COM1", 2});
  // Three bytes had arrived when the fill was read; seven more came before the read.
  line_->incoming = "IF00014250";
  line_->waiting_override = 3;
  EXPECT_EQ(link.take_waiting(), "IF0");
  EXPECT_EQ(line_->bytes_waiting_calls, 1);
  line_->waiting_override.reset();
  EXPECT_EQ(link.take_waiting(), "0014250");
  EXPECT_EQ(link.take_waiting(), "");
}

// What answer_so_far looked at stays for the takes, first, and counts towards the buffer.
TEST_F(LinkTest, BytesLookedAtInAPauseAreTheNextTakesFirst) {
  RadioLink link(hooks());
  link.open({"COM1", 2});
  line_->incoming = "IF000";
  EXPECT_EQ(link.answer_so_far(), "IF000");
  line_->incoming = "14250";
  EXPECT_EQ(link.answer_so_far(), "IF00014250");  // looking again adds what came since
  line_->incoming = "000;";
  EXPECT_EQ(link.take_waiting(), "IF00014250000;");
  EXPECT_EQ(link.take_waiting(), "");

  // Kept and waiting together overflow the buffer as one fill would.
  line_->incoming = std::string(300, 'x');
  link.answer_so_far();
  line_->incoming = std::string(213, 'x');
  EXPECT_EQ(failure_of([&] { link.take_waiting(); }).code(),
            ErrorCode::communication_buffer_overflow);

  // A drain drops what was kept with the rest.
  line_->incoming = "FA000";
  link.answer_so_far();
  link.drain_line();
  EXPECT_EQ(link.take_waiting(), "");
}

TEST_F(LinkTest, TakeLimitsAndReceiveErrors) {
  struct Case {
    const char* name;
    std::string incoming;
    bool receive_error;
    std::optional<ErrorCode> failure;
  };
  const Case cases[] = {
      {"nothing waiting", "", false, std::nullopt},
      {"exactly 512 waiting", std::string(512, 'x'), false, std::nullopt},
      {"513 waiting", std::string(513, 'x'), false, ErrorCode::communication_buffer_overflow},
      {"framing error with bytes", "ID004;", true, ErrorCode::device_io_error},
      {"receive error with nothing read", "", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line_ = std::make_shared<FakeLine>();
    RadioLink link(hooks());
    link.open({"COM1", 2});
    line_->incoming = c.incoming;
    line_->receive_error = c.receive_error;
    if (c.failure) {
      const Failure failure = failure_of([&] { link.take_waiting(); });
      EXPECT_EQ(failure.code(), *c.failure);
      EXPECT_EQ(line_->incoming, "");  // what was waiting has been read and dropped
    } else {
      EXPECT_EQ(link.take_waiting(), c.incoming);
    }
  }
}

TEST_F(LinkTest, AReceiveErrorSeenWhileNothingWaitedIsReportedWithTheNextBytes) {
  RadioLink link(hooks());
  link.open({"COM1", 2});
  line_->receive_error = true;
  EXPECT_EQ(link.take_waiting(), "");
  line_->incoming = "FA00014250000;";
  EXPECT_EQ(failure_of([&] { link.take_waiting(); }).code(), ErrorCode::device_io_error);
}

TEST_F(LinkTest, AHungUpLineIsDeviceIoErrorEvenWithNothingWaiting) {
  RadioLink link(hooks());
  link.open({"COM1", 2});
  line_->fail_everything = PortError::Kind::io;
  EXPECT_EQ(failure_of([&] { link.take_waiting(); }).code(), ErrorCode::device_io_error);
}

// --- Pausing ---------------------------------------------------------------------------

TEST_F(LinkTest, SettleSleepsItsCountsAfterLettingTheScreenCatchUp) {
  struct Case {
    int count;
    std::chrono::microseconds length;
  };
  const Case cases[] = {{100, 125ms}, {150, 187500us}, {80, 100ms}, {200, 250ms}, {0, 0us}, {-5, 0us}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::string> events;
    LinkHooks h = hooks();
    h.before_pause = [&events] { events.push_back("catch up"); };
    h.sleep = [&events](std::chrono::microseconds length) {
      events.push_back("sleep " + std::to_string(length.count()));
    };
    RadioLink link(h);
    link.settle(c.count);
    if (c.length.count() > 0) {
      EXPECT_EQ(events, (std::vector<std::string>{"catch up",
                                                  "sleep " + std::to_string(c.length.count())}));
    } else {
      EXPECT_TRUE(events.empty());
    }
  }
}

// --- Closing ---------------------------------------------------------------------------

TEST_F(LinkTest, CloseDropsTheLinesDiscardsAndReleases) {
  RadioLink link(hooks());
  link.open({"COM1", 2});
  line_->incoming = "FB00007050000;";
  link.close();
  EXPECT_FALSE(link.is_open());
  EXPECT_TRUE(line_->destroyed);
  EXPECT_EQ(line_->dtr_rts, (std::vector<bool>{true, false}));
  EXPECT_EQ(line_->incoming, "");
  link.close();  // a second close does nothing
  EXPECT_EQ(line_->dtr_rts.size(), 2u);
  EXPECT_EQ(link.take_waiting(), "");
}

TEST_F(LinkTest, CloseGivesUpOnADrainThatNeverEnds) {
  struct Case {
    const char* name;
    bool lines_on;
    std::chrono::milliseconds limit;
  };
  const Case cases[] = {{"handshake off", false, 1000ms}, {"handshake on", true, 2000ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line_ = std::make_shared<FakeLine>();
    clock_ = {};
    line_->lines = [c](std::chrono::milliseconds since) {
      return lines(c.lines_on, since == 0ms || c.lines_on);
    };
    RadioLink link(hooks());
    link.open({"COM1", 2});
    line_->drained = false;
    link.close();
    EXPECT_TRUE(line_->destroyed);
    EXPECT_GE(clock_.elapsed(), c.limit);
    EXPECT_LE(clock_.elapsed(), c.limit + 50ms);
  }
}

TEST_F(LinkTest, CloseNeverThrowsEvenWhenTheDeviceIsGone) {
  {
    RadioLink link(hooks());
    link.open({"COM1", 2});
    line_->fail_everything = PortError::Kind::io;
    EXPECT_NO_THROW(link.close());
    EXPECT_TRUE(line_->destroyed);
  }
  line_ = std::make_shared<FakeLine>();
  {
    RadioLink link(hooks());
    link.open({"COM1", 2});
  }  // the destructor closes
  EXPECT_TRUE(line_->destroyed);
  EXPECT_EQ(line_->dtr_rts, (std::vector<bool>{true, false}));
}

TEST_F(LinkTest, OpeningAnOpenLinkClosesItFirst) {
  RadioLink link(hooks());
  link.open({"COM1", 2});
  line_->incoming = "FA00014250000;";
  link.open({"COM1", 1});
  EXPECT_EQ(line_->opens, 2);
  EXPECT_EQ(line_->dtr_rts, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(line_->settings.stop_bits, 1);
  EXPECT_EQ(link.take_waiting(), "");
}

// --- The prefix check ------------------------------------------------------------------

TEST(HasPrefix, OnlyTheFirstTwoCharactersCount) {
  struct Case {
    std::string answer;
    const char* letters;
    bool accepted;
  };
  const Case cases[] = {
      {if_answer(rit_on_channel_05), "IF", true},
      {"IF", "IF", true},
      {"I", "IF", false},
      {"", "IF", false},
      {"FA00014250000;", "FB", false},
      {";IF00014250000", "IF", false},  // the letters later in the answer do not count
      {"?;IF0001", "IF", false},
      {"if00014250000", "IF", false},
      {std::string("\0IF", 3), "IF", false},
      {"MR0 050001425000020    ;", "MR", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(has_prefix(c.answer, c.letters), c.accepted);
  }
}

}  // namespace
}  // namespace tq27
