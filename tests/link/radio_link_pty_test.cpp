// RadioLink and the termios port over a real pseudo-terminal: the test holds the master as
// the radio and points COM1 at the slave.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "link/radio_link.h"
#include "link/termios_port.h"
#include "link/uucp_lock.h"
#include "support/case_names.h"
#include "support/rerun_test.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The radio's end of a pseudo-terminal. It also holds the slave open, as a cable would stay
// plugged in, so the master never reads EIO between the link's openings, and so it can see
// how many bytes wait on the link's side.
class PtyPeer {
 public:
  PtyPeer() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    slave_path_ = ::ptsname(master_);
    held_slave_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  ~PtyPeer() {
    if (held_slave_ >= 0) ::close(held_slave_);
    close_master();
  }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  const std::string& slave_path() const { return slave_path_; }
  int held_slave() const { return held_slave_; }

  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      ASSERT_GT(n, 0) << "master write failed";
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Waits (with a deadline) until count bytes wait on the slave's side.
  void wait_waiting(int count) {
    const auto deadline = Clock::now() + 2s;
    int waiting = 0;
    while (Clock::now() < deadline) {
      ASSERT_EQ(::ioctl(held_slave_, FIONREAD, &waiting), 0);
      if (waiting >= count) return;
      ::poll(nullptr, 0, 1);
    }
    FAIL() << "only " << waiting << " of " << count << " bytes arrived";
  }

  // What the link wrote, read until `tail` has arrived (with a deadline).
  std::string read_until(std::string_view tail) {
    std::string got;
    const auto deadline = Clock::now() + 2s;
    while (got.find(tail) == std::string::npos && Clock::now() < deadline) {
      pollfd watch{master_, POLLIN, 0};
      if (::poll(&watch, 1, 20) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  void close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int held_slave_ = -1;
  std::string slave_path_;
};

LinkHooks hooks_for(const std::string& com1_path) {
  LinkHooks hooks;
  hooks.getenv = [com1_path](const char* name) -> const char* {
    return std::string(name) == "TQ27_COM1" ? com1_path.c_str() : nullptr;
  };
  return hooks;
}

std::optional<Failure> failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

std::string every_byte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// --- The exchange, as scripts of the radio's bytes and the link's takes -----------------

struct Step {
  enum Kind { radio_sends, take, take_fails, close, open, radio_unplugged } kind;
  std::string bytes;  // sent, or the take's expected text
  ErrorCode code = ErrorCode::device_io_error;
};

Step sends(std::string bytes) { return {Step::radio_sends, std::move(bytes)}; }
Step takes(std::string bytes) { return {Step::take, std::move(bytes)}; }
Step take_fails(ErrorCode code) { return {Step::take_fails, {}, code}; }
Step close_link() { return {Step::close, {}}; }
Step reopen() { return {Step::open, {}}; }
Step radio_unplugged() { return {Step::radio_unplugged, {}}; }

struct Script {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

const std::string status_answer = if_answer(rit_on_channel_05);

class PtyExchange : public ::testing::TestWithParam<Script> {};

TEST_P(PtyExchange, TakesWhatIsWaiting) {
  PtyPeer radio;
  RadioLink link(hooks_for(radio.slave_path()));
  link.open({"COM1", 2});
  int waiting = 0;  // bytes sent to the link and not yet taken or discarded
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::radio_sends:
        radio.send(step.bytes);
        waiting += static_cast<int>(step.bytes.size());
        radio.wait_waiting(waiting);
        break;
      case Step::take:
        EXPECT_EQ(link.take_waiting(), step.bytes);
        waiting -= static_cast<int>(step.bytes.size());
        break;
      case Step::take_fails: {
        const auto failure = failure_of([&] { link.take_waiting(); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code(), step.code);
        EXPECT_EQ(failure->module(), Module::link);
        EXPECT_EQ(failure->host_detail().rfind(radio.slave_path() + ": ", 0), 0u);
        break;
      }
      case Step::close:
        link.close();
        waiting = 0;
        break;
      case Step::open:
        link.open({"COM1", 2});
        waiting = 0;
        break;
      case Step::radio_unplugged:
        radio.close_master();
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PtyExchange,
    ::testing::Values(
        Script{"NothingWaitingIsTheEmptyText", {takes(""), takes("")}},
        Script{"AnAnswerCutByThePauseEndsUpAtTheFrontOfTheNextTake",
               {sends(status_answer.substr(0, 20)),
                takes(status_answer.substr(0, 20)),
                sends(status_answer.substr(20) + "FA00014250000;"),
                takes(status_answer.substr(20) + "FA00014250000;")}},
        Script{"TwoAnswersInOneTake",
               {sends("FA00014250000;"),
                sends("FB00007050000;"),
                takes("FA00014250000;FB00007050000;")}},
        // Raw: no byte is translated or eaten, not 13, 26, XON/XOFF, Ctrl+C or 255.
        Script{"EveryByteValueIsReturnedUnchanged",
               {sends(every_byte()), takes(every_byte())}},
        Script{"Byte26InAnAnswerIsOrdinaryData",
               {sends("ID\x1a" "04;"), takes("ID\x1a" "04;")}},
        Script{"NothingOfAnEarlierOpeningIsWaitingAfterAReopen",
               {sends("FA00014250000;"),
                close_link(),
                sends("FB00007050000;"),  // sent while the link was closed
                reopen(),
                takes(""),
                sends("ID004;"),
                takes("ID004;")}},
        Script{"Exactly512WaitingIsStillAnAnswer",
               {sends(std::string(512, 'M')), takes(std::string(512, 'M'))}},
        Script{"MoreThan512WaitingIsAnOverflow",
               {sends(std::string(513, 'M')),
                take_fails(ErrorCode::communication_buffer_overflow),
                takes("")}},
        Script{"ARadioThatGoesAwayIsDeviceIoError",
               {radio_unplugged(), take_fails(ErrorCode::device_io_error)}},
        Script{"ARadioThatGoesAwayWithBytesWaitingIsDeviceIoError",
               {sends("IF0001"),
                radio_unplugged(),
                take_fails(ErrorCode::device_io_error)}}),
    tq27::testing::CaseName());

// --- What goes out on the line -----------------------------------------------------------

TEST(PtyLink, SendLinePutsExactlyTheTextAndByte13OnTheLine) {
  PtyPeer radio;
  RadioLink link(hooks_for(radio.slave_path()));
  link.open({"COM1", 2});
  link.send_line("ID;");
  link.send_line("MW0 050001425000020    ;");
  link.send_line("");
  link.send_line("X");  // a marker: everything before it has arrived
  const std::string got = radio.read_until("X\r");
  EXPECT_EQ(got, std::string("ID;\rMW0 050001425000020    ;\r\rX\r"));
  EXPECT_EQ(std::vector<unsigned char>(got.begin(), got.begin() + 4),
            (std::vector<unsigned char>{73, 68, 59, 13}));
}

TEST(PtyLink, TheLastLineSentBeforeCloseStillReachesTheRadio) {
  PtyPeer radio;
  {
    RadioLink link(hooks_for(radio.slave_path()));
    link.open({"COM1", 1});
    link.send_line("MW0 990001425000020    ;");
    link.close();
  }
  EXPECT_EQ(radio.read_until("\r"), "MW0 990001425000020    ;\r");
}

TEST(PtyLink, OpenSetsTheSlaveRawWithTheLinesStopBits) {
  struct Case {
    int stop_bits;
    bool two_stop_bits;
  };
  for (const Case c : {Case{2, true}, Case{1, false}}) {
    SCOPED_TRACE(c.stop_bits);
    PtyPeer radio;
    RadioLink link(hooks_for(radio.slave_path()));
    link.open({"COM1", c.stop_bits});
    termios mode{};
    ASSERT_EQ(::tcgetattr(radio.held_slave(), &mode), 0);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(mode.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(mode.c_oflag & OPOST, 0u);
    EXPECT_EQ(mode.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(mode.c_cflag & PARENB, 0u);
    EXPECT_EQ(mode.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(mode.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ((mode.c_cflag & CSTOPB) != 0, c.two_stop_bits);
    EXPECT_EQ(::cfgetospeed(&mode), static_cast<speed_t>(B4800));
  }
}

TEST(PtyLink, StopBitsChangeOnTheOpenPortAndNothingElseDoes) {
  PtyPeer radio;
  RadioLink link(hooks_for(radio.slave_path()));
  link.open({"COM1", 2});
  termios before{};
  ASSERT_EQ(::tcgetattr(radio.held_slave(), &before), 0);
  link.set_stop_bits(1);
  termios after{};
  ASSERT_EQ(::tcgetattr(radio.held_slave(), &after), 0);
  EXPECT_EQ(after.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(after.c_cflag | CSTOPB, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  link.set_stop_bits(2);
  ASSERT_EQ(::tcgetattr(radio.held_slave(), &after), 0);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
}

// --- Devices that cannot be had ----------------------------------------------------------

TEST(PtyLink, DevicesThatCannotBeOpenedAreDeviceUnavailableWithTheReason) {
  PtyPeer radio;
  const int locker = ::open(radio.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(locker, 0);
  ASSERT_EQ(::flock(locker, LOCK_EX | LOCK_NB), 0);  // another program holds the radio

  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"/dev/tq27-no-such-port", "no such device"},
      {"/nonexistent-folder/ttyUSB0", "no such device"},
      {"/dev/null", "not a serial device"},
      {radio.slave_path(), "in use by another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RadioLink link(hooks_for(c.path));
    const auto failure = failure_of([&] { link.open({"COM1", 2}); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), ErrorCode::device_unavailable);
    EXPECT_EQ(failure->module(), Module::link);
    EXPECT_EQ(failure->host_detail(), c.path + ": " + c.reason);
    EXPECT_FALSE(link.is_open());
  }
  ::close(locker);
}

TEST(PtyLink, TwoLinksNeverShareOnePortAndClosingLetsItGo) {
  PtyPeer radio;
  RadioLink first(hooks_for(radio.slave_path()));
  RadioLink second(hooks_for(radio.slave_path()));
  first.open({"COM1", 2});
  const auto failure = failure_of([&] { second.open({"COM1", 2}); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ErrorCode::device_unavailable);
  EXPECT_NE(failure->host_detail().find("in use by another program"), std::string::npos);

  // The first link is not disturbed by the refused second one.
  radio.send("ID004;");
  radio.wait_waiting(6);
  EXPECT_EQ(first.take_waiting(), "ID004;");

  first.close();
  second.open({"COM1", 2});
  EXPECT_TRUE(second.is_open());
}

// The lock file that other serial programs look for: held while the link is open, refused
// naming its holder while another live process has it, gone after close.
TEST(PtyLink, TheSharedLockFileKeepsOtherProgramsOutAndNamesTheHolder) {
  PtyPeer radio;
  char folder[] = "/tmp/tq27-locks-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::vector<std::string> folders{folder};
  const std::string lock = std::string(folder) + "/" + lock_file_name(radio.slave_path());
  LinkHooks hooks = hooks_for(radio.slave_path());
  hooks.open_port = [&folders](const std::string& path, const LineSettings& settings) {
    return open_termios_port(path, settings, folders);
  };
  {
    RadioLink link(hooks);
    link.open({"COM1", 2});
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    std::ifstream in(lock);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    link.close();
    EXPECT_FALSE(std::filesystem::exists(lock));
  }
  std::ofstream(lock) << "         1\n";  // process 1 always runs
  RadioLink link(hooks);
  const auto failure = failure_of([&] { link.open({"COM1", 2}); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ErrorCode::device_unavailable);
  EXPECT_EQ(failure->host_detail(), radio.slave_path() +
                                        ": in use by another program (process 1, lock file " +
                                        lock + ")");
  EXPECT_TRUE(std::filesystem::exists(lock));
  std::filesystem::remove_all(folder);
}

TEST(PtyLink, AForbiddenDeviceNamesItsGroup) {
  if (testing::rerun_as_normal_user()) return;  // root may open any device
  char folder[] = "/tmp/tq27-link-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/ttyS9";
  const int made = ::open(path.c_str(), O_CREAT | O_WRONLY, 0000);
  ASSERT_GE(made, 0);
  ::close(made);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  const group* owner = ::getgrgid(info.st_gid);
  RadioLink link(hooks_for(path));
  const auto failure = failure_of([&] { link.open({"COM1", 2}); });
  ::unlink(path.c_str());
  ::rmdir(folder);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ErrorCode::device_unavailable);
  EXPECT_NE(failure->host_detail().find(path + ": permission denied"), std::string::npos);
  // The group named, and how to join it (as dialout for a real adapter).
  if (owner != nullptr && info.st_gid != 0) {
    const std::string name = owner->gr_name;
    EXPECT_EQ(failure->host_detail(), path + ": permission denied; join the group " + name +
                                          " (sudo usermod -aG " + name +
                                          " $USER, then log in again)");
  }
}

// --- A client's own exchange --------------------------------------------------------------

// The radio answers IF in two pieces, the second while the link is looking for the whole
// answer; the take ends at its ";", long before the pause's 188 looks.
TEST(PtyLink, AnAnswerTakenWhenWholeEndsAtItsSemicolonAndNotBefore) {
  PtyPeer radio;
  LinkHooks hooks = hooks_for(radio.slave_path());
  int sleeps = 0;
  hooks.sleep = [&](std::chrono::microseconds length) {
    if (++sleeps == 5) radio.send(status_answer.substr(20));
    std::this_thread::sleep_for(length);
  };
  RadioLink link(hooks);
  link.open({"COM1", 2});
  sleeps = 0;
  link.send_line("IF;");
  EXPECT_EQ(radio.read_until("\r"), "IF;\r");
  radio.send(status_answer.substr(0, 20));
  radio.wait_waiting(20);
  EXPECT_EQ(link.take_answer_when_whole(150), status_answer);
  EXPECT_GE(sleeps, 5);
  EXPECT_LT(sleeps, 150);
  EXPECT_EQ(link.take_waiting(), "");
}

// --- Pauses ------------------------------------------------------------------------------

void ignore_alarm(int) {}

TEST(Settle, ASignalDuringThePauseIsActedOnAndThePauseStillRunsItsLength) {
  struct sigaction quiet {};
  quiet.sa_handler = ignore_alarm;  // no SA_RESTART: the sleep is interrupted
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGALRM, &quiet, &previous), 0);

  int pauses = 0;
  LinkHooks hooks;
  hooks.before_pause = [&pauses] {
    if (++pauses == 1) {
      itimerval in_20ms{};
      in_20ms.it_value.tv_usec = 20000;
      ::setitimer(ITIMER_REAL, &in_20ms, nullptr);
    }
  };
  RadioLink link(hooks);
  const auto start = Clock::now();
  link.settle(80);  // 100 ms
  const auto took = Clock::now() - start;
  ::sigaction(SIGALRM, &previous, nullptr);

  EXPECT_GE(took, 100ms);
  EXPECT_LT(took, 1000ms);
  EXPECT_EQ(pauses, 2);  // once before, once after the interruption
}

}  // namespace
}  // namespace tq27
