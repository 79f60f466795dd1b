// tq27 --trace against tq27-sim: the trace holds every byte the simulator heard and every byte
// it answered, each put down to the screen or to the client by its protocol and address; the
// radio's control bytes are written escaped; standard error carries it when it is no
// terminal; and a trace that cannot be had ends the program before its screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/case_names.h"
#include "support/trace_lines.h"
#include "support/waiting_peer.h"

namespace tq27::e2e {
namespace {

using testing::TraceEntry;

// The bytes of the trace's lines that went one way, joined.
std::string traced_bytes(const std::vector<TraceEntry>& entries, const std::string& direction) {
  std::string bytes;
  for (const TraceEntry& entry : entries) {
    if (entry.direction == direction) bytes += entry.bytes;
  }
  return bytes;
}

bool has_entry(const std::vector<TraceEntry>& entries, const std::string& who,
               const std::string& direction, const std::string& bytes) {
  return std::any_of(entries.begin(), entries.end(), [&](const TraceEntry& entry) {
    return entry.who == who && entry.direction == direction && entry.bytes == bytes;
  });
}

std::string all_lines(const std::vector<TraceEntry>& entries) {
  std::string text;
  for (const TraceEntry& entry : entries) {
    text += entry.time + " " + entry.who + " " + entry.direction + " " + entry.bytes + "\n";
  }
  return text;
}

TEST(LineTrace, AClientsSetAndTheScreensPollAreTracedByWhoCausedThem) {
  Simulator sim;
  const int port = free_local_port();
  TempDir dir("tq27-trace");
  const std::string path = dir.file("line.trace");
  TerminalSession session(program_command() + " --trace=" + shell_quote(path) +
                              " --rigctld=127.0.0.1:" + std::to_string(port),
                          program_options(sim));
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-d");
  ASSERT_TRUE(session.wait_for("Alt X for Main Menu")) << session.screen_text();
  testing::WaitingPeer client(port);
  ASSERT_TRUE(client.connected());
  // The client's name in the trace.
  const std::string who = "rigctld " + client.own_name();
  EXPECT_EQ(client.ask("F 14074000\n"), "RPRT 0");
  ASSERT_TRUE(sim.wait_received("FA00014074000;\r"));
  ASSERT_TRUE(session.wait_for_row(9, "14.074.00")) << session.screen_text();
  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT D for Display"));
  ASSERT_TRUE(end_program_at_menu(session));

  const std::vector<TraceEntry> entries = testing::trace_entries(read_file(path));
  const std::string shown = all_lines(entries);
  for (const TraceEntry& entry : entries) {
    EXPECT_FALSE(entry.time.empty()) << "not a trace line: " << entry.who;
  }
  EXPECT_TRUE(has_entry(entries, who, "sent", "FA00014074000;\r")) << shown;
  EXPECT_TRUE(has_entry(entries, "screen", "sent", "IF;\r")) << shown;
  // The radio's answer to the poll as it came, VFO A at the frequency the client set.
  const std::string new_status = "IF00014074000     +000000 0002000    ;";
  EXPECT_TRUE(has_entry(entries, "screen", "received", new_status)) << shown;
  // Every byte of the run, both ways, in order: what the simulator logged.
  const std::string log = read_file(sim.log_path());
  EXPECT_EQ(traced_bytes(entries, "sent"), testing::logged_bytes(log, "in"));
  EXPECT_EQ(traced_bytes(entries, "received"), testing::logged_bytes(log, "out"));
  // Nothing is put down to a client that was not there (the refresh is the server's own, of
  // what clients read).
  for (const TraceEntry& entry : entries) {
    if (entry.who == "screen" || entry.who == "refresh") continue;
    EXPECT_EQ(entry.who, who) << shown;
  }
  // The times never go back (an answer's is that of its first byte).
  for (std::size_t i = 1; i < entries.size(); ++i) {
    EXPECT_LE(entries[i - 1].time, entries[i].time) << shown;
  }
}

TEST(LineTrace, TheRadiosControlBytesAreWrittenEscapedOnStandardError) {
  Simulator sim({"--control-bytes"});
  TempDir dir("tq27-trace");
  const std::string errors = dir.file("stderr");
  TerminalSession session(program_command() + " --trace=- 2>" + shell_quote(errors),
                          program_options(sim));
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-d");
  ASSERT_TRUE(wait_until(default_deadline, [&] {
    return read_file(errors).find("\\x1B") != std::string::npos;
  })) << read_file(errors);
  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT D for Display"));
  ASSERT_TRUE(end_program_at_menu(session));
  const std::string text = read_file(errors);
  for (const char c : text) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f))
        << "raw byte " << static_cast<int>(static_cast<unsigned char>(c));
  }
  const std::vector<TraceEntry> entries = testing::trace_entries(text);
  EXPECT_EQ(traced_bytes(entries, "received"),
            testing::logged_bytes(read_file(sim.log_path()), "out"));
}

TEST(LineTrace, AFullDiskStopsTheTraceNotTheRadioAndIsToldOnce) {
  Simulator sim;
  SessionOptions wide;
  wide.columns = 200;
  TerminalSession session(program_command() + " --trace=/dev/full; echo status $?; sleep 30",
                          program_options(sim, wide));
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-d");
  ASSERT_TRUE(session.wait_for("Alt X for Main Menu")) << session.screen_text();
  // The status display goes on polling: two whole cycles after the trace stopped at "ID;".
  const std::size_t heard = sim.received().size();
  ASSERT_TRUE(sim.wait_received("MR0000;\r", default_deadline, heard));
  ASSERT_TRUE(sim.wait_received("MR0000;\r", default_deadline, sim.received().size()));
  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT D for Display"));
  session.key("M-x");
  EXPECT_TRUE(session.wait_for("status 0")) << session.screen_text();
  const std::string told = "tq27: the trace /dev/full stopped: No space left on device";
  EXPECT_TRUE(session.wait_for(told)) << session.screen_text();
  const std::string shown = session.screen_text();
  EXPECT_EQ(shown.find(told, shown.find(told) + 1), std::string::npos) << shown;
}

TEST(LineTrace, AFullDiskIsToldAtOnceWhenStandardErrorIsNoTerminal) {
  Simulator sim;
  TempDir dir("tq27-trace");
  const std::string errors = dir.file("stderr");
  TerminalSession session(program_command() + " --trace=/dev/full 2>" + shell_quote(errors),
                          program_options(sim));
  ASSERT_TRUE(start_program_at_menu(session));
  // As under systemd, where standard error is the journal: told while the program runs.
  const std::string told = "tq27: the trace /dev/full stopped: No space left on device\n";
  EXPECT_TRUE(wait_until(default_deadline, [&] { return read_file(errors) == told; }))
      << read_file(errors);
  ASSERT_TRUE(end_program_at_menu(session));
  EXPECT_EQ(read_file(errors), told);
}

struct RefusedCase {
  const char* name;
  const char* trace;   // the option's file
  const char* reason;  // in the message
};

class LineTraceRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(LineTraceRefused, EndsWithStatusOneBeforeTheScreen) {
  Simulator sim;
  SessionOptions wide;
  wide.columns = 200;  // the message on one row
  TerminalSession session(program_command() + " --trace=" + GetParam().trace +
                              "; echo status $?; sleep 30",
                          program_options(sim, wide));
  EXPECT_TRUE(session.wait_for("status 1")) << session.screen_text();
  EXPECT_TRUE(session.wait_for("tq27: --trace: ")) << session.screen_text();
  EXPECT_TRUE(session.wait_for(GetParam().reason)) << session.screen_text();
  EXPECT_EQ(session.screen_text().find("Which Com Port"), std::string::npos);
  EXPECT_EQ(sim.received(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineTraceRefused,
    ::testing::Values(RefusedCase{"NoSuchFolder", "/nonexistent/line.trace",
                                  "cannot open /nonexistent/line.trace: No such file or directory"},
                      // Standard error is the screens' terminal here.
                      RefusedCase{"StandardErrorOnTheTerminal", "-",
                                  "would write over the screens"},
                      // The screens' terminal by its name, and as the controlling one.
                      RefusedCase{"TheTerminalsDevice", "$(tty)", "is the screens' terminal"},
                      RefusedCase{"TheControllingTerminal", "/dev/tty",
                                  "/dev/tty is the screens' terminal"}),
    tq27::testing::CaseName());

}  // namespace
}  // namespace tq27::e2e
