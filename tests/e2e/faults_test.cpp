// The faults of a real shack, end to end: a radio that goes silent or answers badly, a line
// that floods or drops, signals on every screen, a port held by another program, small and
// resized terminals. What the operator sees in each case.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "support/case_names.h"

namespace tq27::e2e {
namespace {

const std::string frame_top =
    "   \u2554" + [] {
      std::string line;
      for (int i = 0; i < 68; ++i) line += "\u2550";
      return line;
    }() + "\u2557";

// The status display's frame rows that the poll cycle writes between.
void expect_frame_whole(const TerminalSession& session) {
  EXPECT_EQ(session.row(4), frame_top);
  for (int r : {7, 9, 14}) {
    EXPECT_EQ(session.cells(r, 4, 1), "\u2551") << "row " << r;
    EXPECT_EQ(session.cells(r, 73, 1), "\u2551") << "row " << r;
  }
  for (int column : {17, 26, 36, 44}) {
    EXPECT_EQ(session.cells(9, column, 1), "\u2502") << "row 9 column " << column;
  }
  for (int column : {14, 21, 35, 49}) {
    EXPECT_EQ(session.cells(14, column, 1), "\u2502") << "row 14 column " << column;
  }
}

void open_status_display(TerminalSession& session) {
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-d");
  ASSERT_TRUE(session.wait_for("Alt X for Main Menu"));
}

// Answers 1 at the port question, expects the port refused, and ends the report.
void expect_port_refused(TerminalSession& session) {
  ASSERT_TRUE(session.wait_for("Which Com Port"));
  session.type("1");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("Device unavailable in module LINK"));
  EXPECT_EQ(session.type_until_exit("k"), 1);
}

void leave_status_and_program(TerminalSession& session) {
  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
}

TEST(RadioFaults, SilentRadioKeepsTheLastValuesAndAltXLeaves) {
  // ID and two complete cycles answered, then nothing.
  Simulator sim({"--silent", "--faults-after", "9"});
  TerminalSession session(program_command(), program_options(sim));
  open_status_display(session);
  ASSERT_TRUE(session.wait_for("Receiving"));
  const std::string shown = session.row(14);
  const auto sent_before = sim.received().size();
  // The status query goes on being sent; the screen keeps what it had.
  ASSERT_TRUE(sim.wait_received("IF;\rIF;\rIF;\r", default_deadline, sent_before));
  EXPECT_EQ(session.row(14), shown);
  expect_frame_whole(session);
  leave_status_and_program(session);
}

struct BadAnswerCase {
  const char* name;
  std::vector<std::string> options;
  friend void PrintTo(const BadAnswerCase& c, std::ostream* out) { *out << c.name; }
};

class BadAnswers : public ::testing::TestWithParam<BadAnswerCase> {};

// Late answers, a stray byte, garbage and control bytes cost cycles, never the screen.
TEST_P(BadAnswers, CostCyclesButNeverTheScreen) {
  std::vector<std::string> options = GetParam().options;
  options.insert(options.end(), {"--faults-after", "1"});
  Simulator sim(options);
  TerminalSession session(program_command(), program_options(sim));
  open_status_display(session);
  const auto sent_before = sim.received().size();
  ASSERT_TRUE(sim.wait_received("IF;\r", default_deadline, sent_before + 40));
  expect_frame_whole(session);
  EXPECT_EQ(session.row(18),
            " F1 - Change Frequency   F2 - Change Mode   F3 - Toggle Split   F4 - VFO/Memory");
  leave_status_and_program(session);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadAnswers,
    ::testing::Values(BadAnswerCase{"late", {"--late", "120"}},
                      BadAnswerCase{"stray", {"--stray"}},
                      BadAnswerCase{"garbage", {"--garbage"}},
                      BadAnswerCase{"control", {"--control-bytes"}}),
    tq27::testing::CaseName());

// A radio that answers 150 ms after each command: the screen still shows its state, and
// follows a change made on it.
TEST(RadioFaults, LateRadioStatusScreenFollowsAChange) {
  Simulator sim({"--late", "150"});
  TerminalSession session(program_command(), program_options(sim));
  open_status_display(session);
  ASSERT_TRUE(session.wait_for("Receiving"));
  ASSERT_TRUE(session.wait_for_row(14, "14.250.00"));
  session.key("F3");
  ASSERT_TRUE(session.wait_for_row(7, "Split"));
  EXPECT_EQ(session.cells(9, 40, 2), "ON");
  expect_frame_whole(session);
  leave_status_and_program(session);
}

// A radio that answers the identification and then nothing: the read-out still reaches its
// pages, every channel empty.
TEST(RadioFaults, SilentRadioReadOutReachesThePages) {
  Simulator sim({"--silent", "--faults-after", "1"});
  TerminalSession session(program_command(), program_options(sim));
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-m");
  ASSERT_TRUE(session.wait_for("Alt X Exit to Main Menu", std::chrono::seconds(40)));
  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
}

struct FatalFaultCase {
  const char* name;
  std::vector<std::string> options;
  const char* report;
  friend void PrintTo(const FatalFaultCase& c, std::ostream* out) { *out << c.name; }
};

class FatalFaults : public ::testing::TestWithParam<FatalFaultCase> {};

// A flood of bytes and a line that goes dead end the program with the report, and a key
// then ends it.
TEST_P(FatalFaults, EndWithTheReport) {
  Simulator sim(GetParam().options);
  TerminalSession session(program_command(), program_options(sim));
  open_status_display(session);
  ASSERT_TRUE(session.wait_for(GetParam().report));
  ASSERT_TRUE(session.wait_for("Hit any key to return to system"));
  EXPECT_EQ(session.type_until_exit("k"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    RadioFaults, FatalFaults,
    ::testing::Values(FatalFaultCase{"FloodOverrunsTheBuffer", {"--flood", "--faults-after", "1"},
                                     "Communication-buffer overflow in module LINK"},
                      FatalFaultCase{"DroppedLine", {"--drop-after", "6"},
                                     "Device I/O error in module LINK"}),
    tq27::testing::CaseName());

// Another serial program's lock file (LCK..pts_N in /run/lock) keeps tq27 off the port, and
// the report's detail names the holder.
TEST(PortFaults, PortLockedByAnotherProgramIsRefusedNamingIt) {
  Simulator sim;
  std::string device = std::filesystem::canonical(sim.link_path()).string();
  ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;
  device.erase(0, 5);
  for (char& c : device) {
    if (c == '/') c = '_';
  }
  const std::string lock = "/run/lock/LCK.." + device;
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::pause();
    ::_exit(0);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(holder));
  write_file(lock, text);
  TerminalSession session(program_command(), program_options(sim));
  expect_port_refused(session);
  // The detail is one long line on stderr, wrapped by the terminal.
  ASSERT_TRUE(session.wait_for(lock.substr(lock.size() - 6) + ")"));
  // Whole rows, trailing blanks kept: a blank where the terminal wrapped belongs to the line.
  std::string unwrapped;
  for (int r = 1; r <= 25; ++r) unwrapped += session.cells(r, 1, 80);
  EXPECT_NE(unwrapped.find("(process " + std::to_string(holder) + ", lock file " + lock + ")"),
            std::string::npos)
      << session.screen_text();
  EXPECT_EQ(sim.received(), "");
  EXPECT_EQ(read_file(lock), text);  // a live holder's lock stays
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  std::filesystem::remove(lock);
}

TEST(PortFaults, PortHeldByAnotherProgramIsRefused) {
  Simulator sim;
  const int holder = ::open(sim.link_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  TerminalSession session(program_command(), program_options(sim));
  expect_port_refused(session);
  EXPECT_TRUE(session.wait_for("in use"));
  EXPECT_EQ(sim.received(), "");
  ::close(holder);
}

// A signal on each screen ends the run at once with the terminal restored, and the port is
// free for the next run straight away.
struct SignalCase {
  const char* name;
  int signal_number;
  const char* screen;  // "question", "menu", "status", "pages"
  friend void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }
};

class Signals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signals, EndTheRunCleanly) {
  Simulator sim;
  {
    TerminalSession session(program_command(), program_options(sim));
    const std::string screen = GetParam().screen;
    if (screen == "question") {
      ASSERT_TRUE(session.wait_for("Which Com Port"));
    } else {
      ASSERT_TRUE(start_program_at_menu(session));
      if (screen == "status") {
        session.key("M-d");
        ASSERT_TRUE(session.wait_for("Receiving"));
      } else if (screen == "pages") {
        session.key("M-m");
        ASSERT_TRUE(session.wait_for("Alt S  Save All Memories to Disk", 60s));
      }
    }
    const pid_t pid = session.pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, GetParam().signal_number), 0);
    const auto status = session.wait_exit(5s);
    ASSERT_TRUE(status.has_value());
    // Back on the normal screen: the program's screen is gone.
    EXPECT_TRUE(session.wait_gone("Which Com Port", 5s));
    EXPECT_TRUE(session.wait_gone("ALT X to Exit to Dos", 5s));
  }
  // An answer the radio had begun still comes out after the program is gone; a new run
  // would take its tail as the front of the identification answer, as with a real radio.
  ASSERT_TRUE(sim.wait_quiet());
  TerminalSession again(program_command(), program_options(sim));
  ASSERT_TRUE(start_program_at_menu(again));
  again.key("M-x");
  EXPECT_EQ(again.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Signals,
    ::testing::Values(SignalCase{"TermAtQuestion", SIGTERM, "question"},
                      SignalCase{"HupAtMenu", SIGHUP, "menu"},
                      SignalCase{"TermOnStatus", SIGTERM, "status"},
                      SignalCase{"HupOnStatus", SIGHUP, "status"},
                      SignalCase{"IntOnStatus", SIGINT, "status"},
                      SignalCase{"TermOnPages", SIGTERM, "pages"}),
    tq27::testing::CaseName());

TEST(TerminalSizes, EightyByTwentyFourShowsTheStatusScreen) {
  Simulator sim;
  SessionOptions options = program_options(sim);
  options.rows = 24;
  TerminalSession session(program_command(), options);
  open_status_display(session);
  ASSERT_TRUE(session.wait_for("Receiving"));
  expect_frame_whole(session);
  leave_status_and_program(session);
}

TEST(TerminalSizes, ResizedWhileThePollRunsKeepsTheFrame) {
  Simulator sim;
  TerminalSession session(program_command(), program_options(sim));
  open_status_display(session);
  ASSERT_TRUE(session.wait_for("Receiving"));
  session.resize(60, 20);
  ASSERT_TRUE(session.wait_gone("Alt X for Main Menu"));
  session.resize(80, 25);
  ASSERT_TRUE(session.wait_for("Alt X for Main Menu"));
  ASSERT_TRUE(session.wait_for("Receiving"));
  expect_frame_whole(session);
  leave_status_and_program(session);
}

}  // namespace
}  // namespace tq27::e2e

namespace tq27::e2e {
namespace {

// A save that cannot be finished (here a file-size limit of 512 bytes, so the write fails
// part-way as on a full disk) ends with the report and leaves the old file as it was.
TEST(FileFaults, FailedSaveLeavesTheOldFileWhole) {
  Simulator sim;
  TempDir work;
  const std::string old_file = "\"an older save\"\r\n";
  write_file(work.file("PVN440.MEM"), old_file);
  SessionOptions options = program_options(sim);
  options.workdir = work.path();
  TerminalSession session("sh -c " + std::string("'ulimit -f 1; exec ") + TQ27_BINARY + "'",
                          options);
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-m");
  ASSERT_TRUE(session.wait_for("Alt S  Save All Memories to Disk", 60s));
  session.key("M-s");
  ASSERT_TRUE(session.wait_for("Disk full in module MEMORY"));
  EXPECT_EQ(session.type_until_exit("k"), 1);
  EXPECT_EQ(read_file(work.file("PVN440.MEM")), old_file);
  for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
    EXPECT_EQ(entry.path().filename(), "PVN440.MEM") << "left behind: " << entry.path();
  }
}

}  // namespace
}  // namespace tq27::e2e

namespace tq27::e2e {
namespace {

// At 80x24 row 25 is out of sight, but the frequency prompt's refusal stands there and waits
// for a key: the terminal shows rows 2-25 while the cursor is on row 25.
TEST(TerminalSizes, EightyByTwentyFourShowsTheRefusalOnRowTwentyFive) {
  Simulator sim;
  SessionOptions options = program_options(sim);
  options.rows = 24;
  TerminalSession session(program_command(), options);
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-d");
  ASSERT_TRUE(session.wait_for("Receiving"));
  session.key("F1");
  ASSERT_TRUE(session.wait_for("Enter Frequency in KHZ. ?"));
  session.type("1e39");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("VFO A or B ??"));
  session.type("A");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("nothing sent"));
  EXPECT_NE(session.row(24).find("nothing sent"), std::string::npos);
  EXPECT_NE(session.row(3).find("\u2554"), std::string::npos);  // the frame one line up
  session.type("q");
  ASSERT_TRUE(session.wait_gone("nothing sent"));
  EXPECT_NE(session.row(4).find("\u2554"), std::string::npos);  // and back in its place
  EXPECT_EQ(sim.received().find("FA0"), std::string::npos);  // no frequency was set
  leave_status_and_program(session);
}

}  // namespace
}  // namespace tq27::e2e
