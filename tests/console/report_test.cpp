// The untrapped-error report and its closing prompt, as they stand on the screen.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/console.h"
#include "base/failure.h"
#include "console/report.h"
#include "support/fake_terminal.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using testing::row;
using testing::FakeTerminal;

// Checks how a failure becomes text and how that text lands on the screen. Failure and
// file_system_message are compared as plain strings; write_report and closing_prompt write through
// a Console built on a FakeTerminal. Those tests then read back rows and the cursor, so both the
// wording and the line ends around it are pinned. Keys for the prompt are queued on the terminal
// before the call.
std::string trimmed(std::string text) {
  // For an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased and "" is returned.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The host detail reaches the operator's terminal on stderr: a path or device text holding
// control bytes must not act on it.
TEST(FailureDetail, KeepsEveryByteOutsidePrintableAsciiAsHex) {
  // The length 22 is spelled out because the text holds a zero byte; without it the string would
  // end after \x9b.
  const Failure failure(ErrorCode::device_unavailable, Module::link,
                        std::string("/dev/tty\x1b[2J\x07\x9b\0X: gone", 22));
  EXPECT_EQ(failure.host_detail(), "/dev/tty\\x1B[2J\\x07\\x9B\\x00X: gone");
  const Failure disk("Disk full", Module::memory, "PVN440.MEM in /tmp/a\nb");
  EXPECT_EQ(disk.host_detail(), "PVN440.MEM in /tmp/a\\x0Ab");
}

TEST(FileSystemMessage, NamesTheUsualFailuresShortly) {
  EXPECT_EQ(file_system_message(ENOSPC), "Disk full");
  EXPECT_EQ(file_system_message(EFBIG), "Disk full");
  EXPECT_EQ(file_system_message(EPERM), "Permission denied");
  EXPECT_EQ(file_system_message(EMFILE), "Too many files");
  EXPECT_EQ(file_system_message(ENAMETOOLONG), "Bad file name");
  EXPECT_EQ(file_system_message(ENOENT), "Path/File access error");
}

// "? 14" leaves the cursor on row 2, so the opening line end puts the report on row 3 and the
// closing one leaves the cursor on row 4. The module name fills nine columns before "at": LINK
// takes five blanks, CONSOLE two.
TEST(WriteReport, StartsWithALineEndFromTheCursorAndClearsNothing) {
  FakeTerminal terminal;
  Console console(terminal);
  console.print_line("kept");
  console.print("? 14");
  write_report(console, Failure(ErrorCode::device_unavailable, Module::link));
  EXPECT_EQ(trimmed(row(console, 1)), "kept");
  EXPECT_EQ(trimmed(row(console, 2)), "? 14");
  EXPECT_EQ(trimmed(row(console, 3)), "Device unavailable in module LINK     at address 0002:0044");
  EXPECT_EQ(console.screen().cursor_row(), 4);
  EXPECT_EQ(console.screen().cursor_column(), 1);
}

// The opening line end does not depend on the column: row 5 stays blank even though the cursor
// already stood at its start.
TEST(WriteReport, FromColumnOneStillBeginsWithALineEnd) {
  FakeTerminal terminal;
  Console console(terminal);
  console.locate(5, 1);
  write_report(console, Failure(ErrorCode::illegal_function_call, Module::console));
  EXPECT_EQ(trimmed(row(console, 5)), "");
  EXPECT_EQ(trimmed(row(console, 6)), "Illegal function call in module CONSOLE  at address 0001:0005");
}

// Both line ends scroll here: the first moves "last" to row 23, the second moves it to row 22 and
// the report from row 24 to row 23.
TEST(WriteReport, OnTheBottomRowScrollsTheBand) {
  FakeTerminal terminal;
  Console console(terminal);
  console.locate(1, 1);
  console.print("top");
  console.locate(24, 1);
  console.print("last");
  write_report(console, Failure("Disk full", Module::memory));
  EXPECT_EQ(trimmed(row(console, 22)), "last");
  EXPECT_EQ(trimmed(row(console, 23)), "Disk full in module MEMORY   at address 0004:004B");
  EXPECT_EQ(trimmed(row(console, 24)), "");
  EXPECT_NE(trimmed(row(console, 1)), "top");
}

TEST(ClosingPrompt, AsksForAKeyDropsTheWaitingOnesAndEndsWithALineEnd) {
  FakeTerminal terminal;
  Console console(terminal);
  console.print("*Break*");
  // These bytes stop inside an escape sequence that the later "~" would complete, so the drop is
  // tried on a half-finished key too.
  terminal.type("typed ahead\x1b[1");  // waiting when the prompt comes: dropped
  terminal.type_later("~");            // the key that answers the prompt
  terminal.type_later("extra");
  closing_prompt(console, 0ms);
  EXPECT_EQ(trimmed(row(console, 1)), "*Break*");
  EXPECT_EQ(trimmed(row(console, 2)), "Hit any key to return to system");
  EXPECT_EQ(trimmed(row(console, 3)), "");  // the key is not shown
  EXPECT_EQ(console.screen().cursor_row(), 3);
  EXPECT_EQ(console.screen().cursor_column(), 1);
  EXPECT_FALSE(terminal.all_read());  // exactly one key was taken
  // An ASSERT, because back() on an empty vector is undefined.
  ASSERT_FALSE(terminal.shows.empty());
  EXPECT_EQ(terminal.shows.back().row, 3);  // the final line end reached the screen
}

TEST(ClosingPrompt, PausesBeforeTakingTheKey) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type_later("k");
  const auto start = std::chrono::steady_clock::now();
  closing_prompt(console, 50ms);
  // Only a lower bound is checked, since a busy machine can stretch the pause but not shorten it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

// With nobody at the keyboard (--port) the prompt ends by itself; without a limit this fake
// terminal would end the test, having no key to come.
TEST(ClosingPrompt, WithALimitEndsByItselfWhenNoKeyComes) {
  FakeTerminal terminal;
  Console console(terminal);
  const auto start = std::chrono::steady_clock::now();
  closing_prompt(console, 0ms, 100ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_EQ(trimmed(row(console, 2)), "Hit any key to return to system");
  EXPECT_EQ(console.screen().cursor_row(), 3);
  ASSERT_FALSE(terminal.timeouts.empty());
  EXPECT_GE(terminal.timeouts.back(), 0);
}

TEST(ClosingPrompt, WritesNothingAndWaitsForNothingWhenOutputIsRedirected) {
  FakeTerminal terminal;
  terminal.redirected = true;
  Console console(terminal);
  console.print("x");
  closing_prompt(console, 0ms);
  EXPECT_EQ(trimmed(row(console, 1)), "x");
  EXPECT_EQ(trimmed(row(console, 2)), "");
  EXPECT_TRUE(terminal.timeouts.empty());
}

}  // namespace
}  // namespace tq27
