// The console's keyboard: poll_key never waits, wait_key blocks without spinning, keys come
// oldest first, and every wait brings the terminal up to date first.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <functional>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "base/failure.h"
#include "console/keys.h"
#include "console/signals.h"
#include "support/case_names.h"
#include "support/fake_terminal.h"

namespace tq27 {
namespace {

using testing::FakeTerminal;

TEST(PollKey, ReturnsNothingWithoutWaitingWhenNoKeyWaits) {
  FakeTerminal terminal;
  Console console(terminal);
  EXPECT_EQ(console.poll_key(), "");
  EXPECT_EQ(terminal.timeouts, std::vector<int>{0});
}

TEST(PollKey, ReturnsTheOldestKeyOfAChunk) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type("\x1b" "d\x1bOPq");
  EXPECT_EQ(console.poll_key(), keys::alt_d);
  EXPECT_EQ(console.poll_key(), keys::f1);
  EXPECT_EQ(console.poll_key(), "q");
  EXPECT_EQ(console.poll_key(), "");
  for (int timeout : terminal.timeouts) EXPECT_EQ(timeout, 0);
}

TEST(PollKey, DoesNotTakeKeysThatComeOnlyLater) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type_later("x");
  EXPECT_EQ(console.poll_key(), "");
  EXPECT_EQ(console.wait_key(), "x");
}

TEST(PollKey, ShowsTheScreenBeforeLooking) {
  FakeTerminal terminal;
  Console console(terminal);
  console.locate(7, 9);
  console.poll_key();
  ASSERT_EQ(terminal.shows.size(), 1u);
  EXPECT_EQ(terminal.shows[0].row, 7);
  EXPECT_EQ(terminal.shows[0].column, 9);
  EXPECT_FALSE(terminal.shows[0].cursor_visible);
}

TEST(WaitKey, BlocksWithoutATimeoutWhenNothingIsPending) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type_later("\x1b[B");
  EXPECT_EQ(console.wait_key(), keys::down);
  EXPECT_EQ(terminal.timeouts, std::vector<int>{-1});
}

TEST(WaitKey, ALoneEscWaitsOnlyForTheEscapeDelay) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type("\x1b");
  const std::string key = console.wait_key();
  EXPECT_EQ(key, "\x1b");
  // The first read found the Esc; every later one waited with a timeout no longer than the
  // delay (never -1, never a run of zero timeouts).
  ASSERT_GE(terminal.timeouts.size(), 2u);
  EXPECT_EQ(terminal.timeouts[0], -1);
  int zero_waits = 0;
  for (std::size_t i = 1; i < terminal.timeouts.size(); ++i) {
    EXPECT_GE(terminal.timeouts[i], 0);
    EXPECT_LE(terminal.timeouts[i], KeyDecoder::default_escape_delay().count());
    if (terminal.timeouts[i] == 0) ++zero_waits;
  }
  EXPECT_LE(zero_waits, 1);
}

TEST(WaitKey, ASequenceSplitAcrossReadsIsOneKey) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type_later("\x1b[");
  terminal.type_later("1;5");
  terminal.type_later("A");
  EXPECT_EQ(console.wait_key(), keys::up);
  EXPECT_TRUE(terminal.all_read());
}

TEST(WaitKey, TakesQueuedKeysBeforeReadingAgain) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type("ab");
  EXPECT_EQ(console.wait_key(), "a");
  const auto reads = terminal.timeouts.size();
  EXPECT_EQ(console.wait_key(), "b");
  EXPECT_EQ(terminal.timeouts.size(), reads);
  // The screen is still brought up to date before the queued key is handed out.
  EXPECT_EQ(terminal.shows.size(), 3u);
}

// The work that goes on during key waits (the network clients): it runs before the wait
// blocks, since what it has may have come in while the program was busy, and its time limit
// bounds the wait.
TEST(WaitKey, WaitingWorkRunsBeforeTheWaitBlocksAndItsTimeBoundsTheWait) {
  FakeTerminal terminal;
  Console console(terminal);
  std::vector<std::string> order;
  terminal.before_key = [&](std::size_t) { order.push_back("read"); };
  std::optional<std::chrono::milliseconds> due = std::chrono::milliseconds(250);
  console.serve_while_waiting(
      -1, [&] { order.push_back("work"); }, [&] { return due; });
  terminal.type_later("a");
  EXPECT_EQ(console.wait_key(), "a");
  EXPECT_EQ(order, (std::vector<std::string>{"work", "read", "work"}));
  EXPECT_EQ(terminal.timeouts, std::vector<int>{250});

  // No time due: the wait has no limit again; a time already past does not wait at all.
  terminal.timeouts.clear();
  due = std::nullopt;
  terminal.type_later("b");
  EXPECT_EQ(console.wait_key(), "b");
  due = std::chrono::milliseconds(-5);
  terminal.type("c");
  EXPECT_EQ(console.wait_key(), "c");
  EXPECT_EQ(terminal.timeouts, (std::vector<int>{-1, 0}));
}

TEST(WaitKey, AHalfSequenceDelayShorterThanTheWorksTimeWins) {
  FakeTerminal terminal;
  Console console(terminal);
  console.serve_while_waiting(-1, [] {}, [] { return std::chrono::milliseconds(5000); });
  terminal.type_later("\x1b");
  terminal.type_later("[B");
  EXPECT_EQ(console.wait_key(), keys::down);
  ASSERT_EQ(terminal.timeouts.size(), 2u);
  EXPECT_EQ(terminal.timeouts[0], 5000);
  EXPECT_LT(terminal.timeouts[1], 5000);
}

// The wait with a limit: for a screen that nobody may be at, the wait ends by itself.
TEST(WaitKeyFor, EndsWithNothingWhenTheTimeIsUp) {
  FakeTerminal terminal;
  Console console(terminal);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(console.wait_key_for(std::chrono::milliseconds(120)), "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
  // One wait or a few, each bounded by what is left, never without limit.
  ASSERT_FALSE(terminal.timeouts.empty());
  EXPECT_LE(terminal.timeouts.front(), 120);
  for (int timeout : terminal.timeouts) EXPECT_GE(timeout, 0);
}

TEST(WaitKeyFor, AKeyEndsTheWaitAtOnceAndAHalfSequenceStillCompletes) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type_later("\x1b[");
  terminal.type_later("B");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(console.wait_key_for(std::chrono::seconds(5)), keys::down);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(terminal.all_read());
}

// While the terminal is too small its notice hides the screen: the keys typed then act on
// nothing, not on the question or the display that nobody sees. Half a sequence typed under
// the notice does not join the first key after it either.
struct HiddenKeysCase {
  const char* name;
  std::function<std::string(Console&)> read;
  std::string after;      // typed once the screen shows again
  std::string expected;   // what the screen gets
  friend void PrintTo(const HiddenKeysCase& c, std::ostream* out) { *out << c.name; }
};

class KeysUnderTheNotice : public ::testing::TestWithParam<HiddenKeysCase> {};

TEST_P(KeysUnderTheNotice, AreDropped) {
  FakeTerminal terminal;
  Console console(terminal);
  const std::vector<std::string> under_notice = {"1\r", "\x1b[13~", "\x1b" "3", "\x1b["};
  for (const std::string& bytes : under_notice) terminal.type_later(bytes);
  terminal.type_later(GetParam().after);
  std::size_t chunk = 0;
  terminal.before_key = [&](std::size_t) { terminal.hidden = chunk++ < under_notice.size(); };
  EXPECT_EQ(GetParam().read(console), GetParam().expected);
  EXPECT_TRUE(terminal.all_read());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, KeysUnderTheNotice,
    ::testing::Values(
        HiddenKeysCase{"WaitKey", [](Console& console) { return console.wait_key(); }, "A", "A"},
        HiddenKeysCase{"LineInput",
                       [](Console& console) { return console.input_line(true); }, "2\r", "2"}),
    tq27::testing::CaseName());

TEST(DiscardKeys, DropsQueuedKeysWaitingBytesAndAHalfSequence) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type("ab\x1b[1");
  EXPECT_EQ(console.poll_key(), "a");  // "b" is queued, "\x1b[1" half decoded
  terminal.type("cd");
  console.discard_keys();
  terminal.type_later("~x");
  // Without the reset, "~" would end the dropped sequence; it is a key of its own.
  EXPECT_EQ(console.wait_key(), "~");
  EXPECT_EQ(console.wait_key(), "x");
}

TEST(DiscardKeys, LeavesKeysThatComeLater) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type("a");
  terminal.type_later("z");
  console.discard_keys();
  EXPECT_EQ(console.wait_key(), "z");
}

class EndSignals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_signal_handlers(nullptr); }
  void SetUp() override {
    take_end_signal();
    take_resize();
    drain_signal_wake();
  }
};

TEST_F(EndSignals, CatchUpThrowsTerminatedForAPendingEndSignal) {
  FakeTerminal terminal;
  Console console(terminal);
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    std::raise(signal_number);
    try {
      console.catch_up();
      FAIL() << "no Terminated for " << signal_number;
    } catch (const Terminated& terminated) {
      EXPECT_EQ(terminated.signal_number, signal_number);
    }
    console.catch_up();  // taken once: the next catch-up goes on
  }
}

TEST_F(EndSignals, AWaitForAKeyEndsOnASignal) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type_later("never");
  std::raise(SIGTERM);
  EXPECT_THROW(console.wait_key(), Terminated);
  EXPECT_THROW(
      {
        std::raise(SIGHUP);
        console.poll_key();
      },
      Terminated);
}

TEST_F(EndSignals, AnEndSignalEndsALineInput) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type("12");
  terminal.type_later("");
  std::raise(SIGTERM);
  EXPECT_THROW(console.input_line(false), Terminated);
}

TEST_F(EndSignals, SignalsWakeThePipeAndResizeIsTakenOnce) {
  ASSERT_GE(signal_wake_fd(), 0);
  std::raise(SIGWINCH);
  EXPECT_TRUE(take_resize());
  EXPECT_FALSE(take_resize());
  char byte = 0;
  EXPECT_EQ(read(signal_wake_fd(), &byte, 1), 1);
  drain_signal_wake();
  EXPECT_EQ(read(signal_wake_fd(), &byte, 1), -1);  // empty, and it does not block
  EXPECT_EQ(take_end_signal(), 0);
}

}  // namespace
}  // namespace tq27
