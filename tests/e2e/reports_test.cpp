// What the operator is left with when the program ends: the reports once the terminal is
// restored (the program's screen is gone by then), with output redirected too, and the refusal
// of a terminal the program cannot work on.

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "support/case_names.h"

namespace tq27::e2e {
namespace {

const std::string missing_device = "/nonexistent/ttyUSB9";
const std::string report = "Device unavailable in module LINK     at address 0002:0044";

struct RedirectCase {
  const char* name;
  const char* redirection;
  bool stderr_to_file;
};

void PrintTo(const RedirectCase& redirect, std::ostream* out) { *out << redirect.name; }

class RedirectedOutput : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectedOutput, KeepsTheReportInTheFileAndOnTheTerminal) {
  SessionOptions options;
  options.env["TQ27_COM1"] = missing_device;
  TerminalSession session(program_command() + " " + GetParam().redirection, options);
  // The screen still reaches the terminal.
  ASSERT_TRUE(session.wait_for("Which Com Port  1 or 2 ?"));
  session.type("1");
  session.key("Enter");
  // No closing prompt with the output redirected: the program ends at once, with the status
  // of a failure.
  EXPECT_EQ(session.wait_exit(), 1);
  EXPECT_EQ(read_file(session.workdir() + "/out.txt"), "\n" + report + "\n");
  // Once the terminal is restored the report stays on it, whichever way stderr goes.
  EXPECT_TRUE(session.wait_for("tq27: " + report));
  if (GetParam().stderr_to_file) {
    EXPECT_EQ(read_file(session.workdir() + "/err.txt"),
              "tq27: " + report + "\ntq27: " + missing_device + ": no such device\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Redirections, RedirectedOutput,
    ::testing::Values(RedirectCase{"Stdout", "> out.txt", false},
                      RedirectCase{"StdoutAndStderr", "> out.txt 2> err.txt", true}),
    tq27::testing::CaseName());

// The no-communications report is followed on stderr by what the operator needs to find the
// fault: the device, its settings and what came back.
struct SilenceCase {
  const char* name;
  std::vector<std::string> radio;
  const char* came_back;
};

void PrintTo(const SilenceCase& silence, std::ostream* out) { *out << silence.name; }

class NoCommunications : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(NoCommunications, SaysWhichDeviceAtWhichSettingsAndWhatCameBack) {
  Simulator sim(GetParam().radio);
  TerminalSession session(program_command() + " 2> err.txt", program_options(sim));
  ASSERT_TRUE(session.wait_for("Which Com Port"));
  session.type("1");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("Any key to continue."));
  session.type("x");
  EXPECT_EQ(session.wait_exit(), 1);
  const std::string told = read_file(session.workdir() + "/err.txt");
  EXPECT_EQ(told.rfind("tq27: no communications: COM1 is " + sim.link_path() +
                           ", opened at 4800,n,8,2 (baud, parity, data bits, stop bits); ",
                       0),
            0u)
      << told;
  EXPECT_NE(told.find(GetParam().came_back), std::string::npos) << told;
  EXPECT_TRUE(session.wait_for("tq27: no communications"));
}

INSTANTIATE_TEST_SUITE_P(
    Radios, NoCommunications,
    ::testing::Values(SilenceCase{"Silent", {"--silent"}, "nothing came back to \"ID;\""},
                      SilenceCase{"Noise", {"--garbage"},
                                  " bytes came back that are no identification answer: \""}),
    tq27::testing::CaseName());

// A terminal the program cannot draw on gets a clear word on stderr and exit status 1, and
// nothing is drawn.
struct UnusableCase {
  const char* name;
  const char* term;         // TERM for the program, or nullptr for tmux's own
  const char* redirection;  // for stdin
  const char* told;
};

void PrintTo(const UnusableCase& unusable, std::ostream* out) { *out << unusable.name; }

class UnusableTerminal : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableTerminal, IsRefusedWithAMessageAndStatusOne) {
  SessionOptions options;
  if (GetParam().term != nullptr) options.env["TERM"] = GetParam().term;
  TerminalSession session(program_command() + GetParam().redirection, options);
  EXPECT_EQ(session.wait_exit(), 1);
  EXPECT_TRUE(session.wait_for(GetParam().told));
  EXPECT_EQ(session.screen_text().find("Which Com Port"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, UnusableTerminal,
    ::testing::Values(UnusableCase{"Dumb", "dumb", "", "tq27: the terminal (TERM=dumb) cannot move"},
                      UnusableCase{"KeysFromAFile", nullptr, " < /dev/null",
                                   "tq27: standard input is not a terminal"}),
    tq27::testing::CaseName());

}  // namespace
}  // namespace tq27::e2e
