// The keys in real X terminals with their default resources, typed as a person types them: a
// stock xterm sends Alt+letter as the letter with its eighth bit set unless the program asks
// for Esc, and must get its own setting back when the program ends.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>

#include "e2e/harness.h"
#include "e2e/x_terminal.h"
#include "support/case_names.h"

namespace tq27::e2e {
namespace {

struct XTerminalCase {
  const char* name;
  XTerminalKind kind;
  std::string alt_d;  // what the terminal sends for Alt+D when no program asked for anything
};

void PrintTo(const XTerminalCase& terminal, std::ostream* out) { *out << terminal.name; }

class RealTerminal : public ::testing::TestWithParam<XTerminalCase> {};

TEST_P(RealTerminal, AltAndFunctionKeysReachTheRadioAndTheTerminalGetsItsAltBack) {
  Simulator sim;
  // Alt+D is read raw before and after the run, to see the terminal's own setting.
  const std::string command = "stty raw -echo; head -c " + std::to_string(GetParam().alt_d.size()) +
                              " > before; stty sane; touch started; " + program_command() +
                              "; echo $? > status; stty raw -echo; head -c " +
                              std::to_string(GetParam().alt_d.size()) + " > after";
  std::unique_ptr<XTerminal> terminal;
  try {
    terminal = std::make_unique<XTerminal>(GetParam().kind, command, program_options(sim));
  } catch (const XUnavailable& why) {
    FAIL() << why.what();
  }
  const std::string& work = terminal->workdir();

  ASSERT_TRUE(terminal->wait_raw());
  terminal->key("alt+d");
  ASSERT_TRUE(wait_until(default_deadline, [&] { return file_exists(work + "/started"); }));
  EXPECT_EQ(read_file(work + "/before"), GetParam().alt_d);

  // The port question, the greeting, the menu.
  ASSERT_TRUE(terminal->wait_raw());
  terminal->type("1");
  terminal->key("Return");
  ASSERT_TRUE(sim.wait_received("ID;\r"));
  terminal->key("space");
  terminal->key("alt+d");
  ASSERT_TRUE(sim.wait_received("IF;\r")) << "Alt D did not open the status display";
  const auto before_f3 = sim.received().size();
  terminal->key("F3");
  EXPECT_TRUE(sim.wait_received("SP1;\r", default_deadline, before_f3)) << "F3 did not toggle split";
  const auto before_f4 = sim.received().size();
  terminal->key("F4");
  EXPECT_TRUE(sim.wait_received("FN1;\r", default_deadline, before_f4)) << "F4 did not step to VFO B";
  terminal->key("alt+x");
  terminal->key("alt+x");
  ASSERT_TRUE(wait_until(default_deadline, [&] { return file_exists(work + "/status"); }))
      << "Alt X did not end the program";
  EXPECT_EQ(read_file(work + "/status"), "0\n");

  // Back at the shell, Alt+D is what it was before the run.
  ASSERT_TRUE(terminal->wait_raw());
  terminal->key("alt+d");
  EXPECT_EQ(terminal->wait_exit(), 0);
  EXPECT_EQ(read_file(work + "/after"), GetParam().alt_d);
}

INSTANTIATE_TEST_SUITE_P(
    Stock, RealTerminal,
    ::testing::Values(XTerminalCase{"Xterm", XTerminalKind::xterm, "\xc3\xa4"},  // "ä"
                      XTerminalCase{"RxvtUnicode", XTerminalKind::urxvt, "\x1b" "d"}),
    tq27::testing::CaseName());

// A signal from outside and a crash give xterm its setting back as Alt X does.
struct WayOutCase {
  const char* name;
  int signal_number;
};

void PrintTo(const WayOutCase& way_out, std::ostream* out) { *out << way_out.name; }

class XtermWayOut : public ::testing::TestWithParam<WayOutCase> {};

TEST_P(XtermWayOut, GivesTheTerminalItsAltBack) {
  Simulator sim;
  const std::string command =
      program_command() + "; echo $? > status; stty raw -echo; head -c 2 > after";
  std::unique_ptr<XTerminal> terminal;
  try {
    terminal = std::make_unique<XTerminal>(XTerminalKind::xterm, command, program_options(sim));
  } catch (const XUnavailable& why) {
    FAIL() << why.what();
  }
  const std::string& work = terminal->workdir();
  ASSERT_TRUE(terminal->wait_raw());  // at the port question
  pid_t pid = 0;
  ASSERT_TRUE(wait_until(default_deadline, [&] { return (pid = terminal->pid_of(TQ27_BINARY)) > 0; }));
  ASSERT_EQ(::kill(pid, GetParam().signal_number), 0);
  ASSERT_TRUE(wait_until(default_deadline, [&] { return file_exists(work + "/status"); }));
  ASSERT_TRUE(terminal->wait_raw());
  terminal->key("alt+d");
  EXPECT_EQ(terminal->wait_exit(), 0);
  EXPECT_EQ(read_file(work + "/after"), "\xc3\xa4");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, XtermWayOut,
    ::testing::Values(WayOutCase{"Term", SIGTERM}, WayOutCase{"Segfault", SIGSEGV}),
    tq27::testing::CaseName());

}  // namespace
}  // namespace tq27::e2e
