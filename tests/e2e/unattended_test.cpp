// A start with nobody at the keyboard (--port): it serves without a key, and every report
// ends the run by itself with status 1 for a service manager to see. The warning of a server
// that other hosts reach, the exit status of the no-communications report, and keys typed
// while the too-small notice hides the screen.

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"
#include "support/case_names.h"

namespace tq27::e2e {
namespace {

std::string rigctl(int port, const std::string& arguments) {
  std::string out = run_capture("timeout 20 rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) +
                                " " + arguments + " 2>&1");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(Unattended, GivenPortServesWithoutAKeyAndTheGreetingGoesOnByItself) {
  Simulator sim;
  const int port = free_local_port();
  TerminalSession session(
      program_command() + " --port 1 --rigctld=127.0.0.1:" + std::to_string(port),
      program_options(sim));
  ASSERT_TRUE(session.wait_for("I see that you are using a Kenwood TS-440S"));
  // Served from the greeting on, and the menu comes by itself.
  EXPECT_EQ(rigctl(port, "f"), "14250000");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos")) << session.screen_text();
  EXPECT_EQ(rigctl(port, "f"), "14250000");
  // The radio heard the identification and the client's reads, no answer to a question.
  EXPECT_EQ(sim.received().rfind("ID;\r", 0), 0u) << sim.received();
  EXPECT_TRUE(end_program_at_menu(session));
}

// Each report that would wait for a key forever ends the run by itself, with status 1, and
// says why on stderr (for the journal).
struct EndingCase {
  const char* name;
  std::vector<std::string> radio;  // the simulator's options
  bool device_missing;
  const char* on_screen;
  const char* on_stderr;
};

void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.name; }

class UnattendedEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(UnattendedEnding, EndsWithStatusOneByItself) {
  Simulator sim(GetParam().radio);
  SessionOptions options = program_options(sim);
  if (GetParam().device_missing) options.env["TQ27_COM1"] = "/nonexistent/ttyUSB9";
  TerminalSession session(program_command() + " --port 1 2> err.txt", options);
  ASSERT_TRUE(session.wait_for(GetParam().on_screen)) << session.screen_text();
  // Not at once: the report stays on the screen a while for anyone attached.
  EXPECT_FALSE(session.has_exited());
  EXPECT_EQ(session.wait_exit(30s), 1) << session.screen_text();
  const std::string told = read_file(session.workdir() + "/err.txt");
  EXPECT_NE(told.find(GetParam().on_stderr), std::string::npos) << told;
}

INSTANTIATE_TEST_SUITE_P(
    Reports, UnattendedEnding,
    ::testing::Values(EndingCase{"SilentRadio", {"--silent"}, false, "Any key to continue.",
                                 "tq27: no communications: COM1 is "},
                      EndingCase{"MissingDevice", {}, true, "Hit any key to return to system",
                                 "tq27: Device unavailable in module LINK"}),
    tq27::testing::CaseName());

// Listening beyond loopback is warned of on stderr, for each such server; loopback is not.
TEST(ServerStart, AServerOtherHostsReachIsWarnedOf) {
  Simulator sim;
  const int open_port = free_local_port();
  const int loopback_port = free_local_port();
  TerminalSession session(program_command() + " --port 1 --rigctld=0.0.0.0:" +
                              std::to_string(open_port) + " --flrig=127.0.0.1:" +
                              std::to_string(loopback_port) + " 2> err.txt",
                          program_options(sim));
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos")) << session.screen_text();
  EXPECT_EQ(rigctl(open_port, "f"), "14250000");
  EXPECT_TRUE(end_program_at_menu(session));
  EXPECT_EQ(read_file(session.workdir() + "/err.txt"),
            "tq27: --rigctld: warning: listening on 0.0.0.0:" + std::to_string(open_port) +
                ", beyond this computer: any host that reaches this port can key the "
                "transmitter\n");
}

// While the window is too small, the notice hides the screen and the keys do nothing: the
// port question is not answered, the status display sends no split.
TEST(TerminalSizes, KeysUnderTheNoticeAreIgnored) {
  Simulator sim;
  TerminalSession session(program_command(), program_options(sim));
  const std::string question = "              Which Com Port  1 or 2 ?";
  ASSERT_TRUE(session.wait_row(10, question));
  session.resize(60, 20);
  ASSERT_TRUE(session.wait_for("Please make the window larger"));
  session.type("1");
  session.key("Enter");
  session.resize(80, 25);
  ASSERT_TRUE(session.wait_row(10, question)) << session.screen_text();
  EXPECT_TRUE(sim.wait_quiet(500ms));
  EXPECT_EQ(sim.received(), "");

  session.type("1");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("Any Key to Continue"));
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("ALT D for Display"));
  session.key("M-d");
  ASSERT_TRUE(session.wait_for("Receiving"));
  session.resize(60, 20);
  ASSERT_TRUE(session.wait_for("Please make the window larger"));
  const std::size_t from = sim.received().size();
  session.key("F3");
  session.resize(80, 25);
  ASSERT_TRUE(session.wait_for("Alt X for Main Menu"));
  // Two more polls of the status after the key: a split would have gone out before them.
  ASSERT_TRUE(sim.wait_received("IF;\r", default_deadline, from));
  const std::size_t polled = sim.received().rfind("IF;\r") + 1;
  ASSERT_TRUE(sim.wait_received("IF;\r", default_deadline, polled));
  EXPECT_EQ(sim.received().find("SP", from), std::string::npos) << sim.received().substr(from);
  // The same key with the screen in view does toggle split.
  session.key("F3");
  EXPECT_TRUE(sim.wait_received("SP1;\r", default_deadline, from));
  session.key("M-x");
  EXPECT_TRUE(end_program_at_menu(session));
}

}  // namespace
}  // namespace tq27::e2e
