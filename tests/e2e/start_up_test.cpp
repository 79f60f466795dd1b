// The start of a run, end to end: the port question, the identification and its three
// outcomes, the main menu and the ways out.

#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace tq27::e2e {
namespace {

TEST(StartUp, GreetsTs440sAndShowsTheMenu) {
  Simulator sim;
  TerminalSession session(program_command(), program_options(sim));
  ASSERT_TRUE(session.wait_for("Which Com Port"));
  EXPECT_EQ(session.row(10), "              Which Com Port  1 or 2 ?");
  EXPECT_EQ(session.cursor(), std::make_pair(10, 40));  // behind "? "
  session.type("1");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("Any Key to Continue"));
  EXPECT_EQ(session.row(9), std::string(19, ' ') + " I see that you are using a Kenwood TS-440S");
  EXPECT_EQ(session.row(11), std::string(29, ' ') + " Any Key to Continue");
  session.type("q");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  EXPECT_EQ(session.row(2), std::string(19, ' ') + "Kenwood TS-440S Vantrell");
  EXPECT_EQ(session.row(6), std::string(27, ' ') + "ALT D for Display");
  EXPECT_EQ(session.row(8), std::string(27, ' ') + "ALT M for Memory Display");
  EXPECT_EQ(session.row(10), std::string(27, ' ') + "ALT L to Load Memories into Radio");
  EXPECT_EQ(session.row(23), std::string(27, ' ') + "ALT X to Exit to Dos");
  EXPECT_EQ(session.row(1), "");

  // The radio heard "ID;" and a carriage return, nothing else.
  EXPECT_EQ(sim.received(), std::string("ID;\r"));

  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
  EXPECT_TRUE(session.wait_gone("ALT X to Exit to Dos"));
}

TEST(StartUp, GreetsR5000) {
  Simulator sim({"--model", "r5000"});
  TerminalSession session(program_command(), program_options(sim));
  ASSERT_TRUE(session.wait_for("Which Com Port"));
  session.type("1");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("Any Key to Continue"));
  EXPECT_EQ(session.row(9), std::string(19, ' ') + "I see that you are using the Kenwood  R-5000");
  EXPECT_EQ(session.row(11), std::string(29, ' ') + "Any Key to Continue");
  session.key("F1");  // an extended key ends the wait too
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
}

TEST(StartUp, SilentRadioGivesTheNoCommunicationsReport) {
  Simulator sim({"--silent"});
  TerminalSession session(program_command(), program_options(sim));
  ASSERT_TRUE(session.wait_for("Which Com Port"));
  session.type("1");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("Any key to continue."));
  const std::string indent(19, ' ');
  EXPECT_EQ(session.row(10), "              Which Com Port  1 or 2 ? 1");
  EXPECT_EQ(session.row(18), indent + "No communications between the radio and the computer!!!");
  EXPECT_EQ(session.row(19), indent + "Sorry, but the control program is going to terminate!!!");
  EXPECT_EQ(session.row(20), indent + "Check to see that all the conntection properly made.");
  EXPECT_EQ(session.row(21), "");
  EXPECT_EQ(session.row(22), std::string(29, ' ') + " Any key to continue.");
  EXPECT_FALSE(session.has_exited());
  session.type("x");
  // The radio not found is a failure to a shell and to a service manager.
  EXPECT_EQ(session.wait_exit(), 1);
  EXPECT_EQ(sim.received(), std::string("ID;\r"));
}

// Answers that are not exactly 1 or 2 bring the question back on a cleared screen.
TEST(StartUp, PortQuestionAsksAgainUntilOneOrTwo) {
  Simulator sim;
  SessionOptions options;
  options.env["TQ27_COM1"] = "/nonexistent/port-one";
  options.env["TQ27_COM2"] = sim.link_path();
  TerminalSession session(program_command(), options);
  const std::string question = "              Which Com Port  1 or 2 ?";
  ASSERT_TRUE(session.wait_row(10, question));
  for (const char* answer : {"3", "01", " 1 x", "", "COM1"}) {
    SCOPED_TRACE(answer);
    session.type(answer);
    session.key("Enter");
    ASSERT_TRUE(session.wait_row(10, question));
    for (int r = 1; r <= 25; ++r) {
      if (r != 10) {
        EXPECT_EQ(session.row(r), "") << "row " << r;
      }
    }
  }
  session.type(" 2 ");  // blanks around the digit are dropped: COM2
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("I see that you are using a Kenwood TS-440S"));
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
}

TEST(StartUp, MissingDeviceEndsWithTheReport) {
  SessionOptions options;
  options.env["TQ27_COM1"] = "/nonexistent/ttyUSB9";
  TerminalSession session(program_command(), options);
  ASSERT_TRUE(session.wait_for("Which Com Port"));
  session.type("1");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("Hit any key to return to system"));
  EXPECT_EQ(session.row(11), "Device unavailable in module LINK     at address 0002:0044");
  EXPECT_EQ(session.row(13), "Hit any key to return to system");
  // A failure reported is no success to the shell.
  EXPECT_EQ(session.type_until_exit("k"), 1);
  // After the terminal is restored the report stays in view, with the device it was.
  EXPECT_TRUE(session.wait_for("tq27: Device unavailable in module LINK     at address 0002:0044"));
  EXPECT_TRUE(session.wait_for("/nonexistent/ttyUSB9"));
}

TEST(StartUp, CtrlCAtThePortQuestionBreaks) {
  Simulator sim;
  TerminalSession session(program_command(), program_options(sim));
  ASSERT_TRUE(session.wait_for("Which Com Port"));
  session.type("12");
  session.key("C-c");
  ASSERT_TRUE(session.wait_for("Hit any key to return to system"));
  EXPECT_EQ(session.row(10), "              Which Com Port  1 or 2 ? 12*Break*");
  EXPECT_EQ(session.row(11), "Hit any key to return to system");
  // 128 + SIGINT, as shells expect of an interrupted program.
  EXPECT_EQ(session.type_until_exit("k"), 130);
  EXPECT_EQ(sim.received(), "");
}

TEST(MainMenu, UnknownKeysLeaveTheMenuAlone) {
  Simulator sim;
  TerminalSession session(program_command(), program_options(sim));
  ASSERT_TRUE(start_program_at_menu(session));
  const std::string before = session.screen_text();
  // A plain x, Ctrl+X, F5 and Alt+Q are not Alt X.
  session.type("x");
  session.key("C-x");
  session.key("F5");
  session.key("M-q");
  session.key("Enter");
  // Alt X still works after them, so every one of them was read and ignored.
  EXPECT_EQ(session.screen_text(), before);
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
}

// Ctrl+Space sends NUL: a key of its own, so "-" and "&" after it stay plain keys and are not
// Alt X (the end) and Alt L (all channels written into the radio).
TEST(MainMenu, CtrlSpaceThenAPlainKeyIsNoAltKey) {
  Simulator sim;
  TerminalSession session(program_command(), program_options(sim));
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("C-Space");
  session.type("-");
  session.key("C-Space");
  session.type("&");
  // Still at the menu: Alt D opens the status display, and nothing but the identification and
  // the status poll went to the radio.
  session.key("M-d");
  ASSERT_TRUE(session.wait_for("Alt X for Main Menu"));
  EXPECT_FALSE(session.has_exited());
  ASSERT_TRUE(sim.wait_received("IF;\r"));
  EXPECT_EQ(sim.received().rfind("ID;\rIF;\r", 0), 0u) << sim.received();
  EXPECT_EQ(sim.received().find("MW"), std::string::npos);
  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
}

TEST(Terminal, SmallTerminalGetsANoticeUntilResized) {
  Simulator sim;
  SessionOptions options = program_options(sim);
  options.columns = 60;
  options.rows = 20;
  TerminalSession session(program_command(), options);
  ASSERT_TRUE(session.wait_for("80"));
  EXPECT_EQ(session.screen_text().find("Which Com Port"), std::string::npos);
  session.resize(80, 25);
  ASSERT_TRUE(session.wait_for_row(10, "              Which Com Port  1 or 2 ?"));
  session.type("1");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("Any Key to Continue"));
}

}  // namespace
}  // namespace tq27::e2e
