#pragma once
// The servers' end-to-end suites' common ground: the real tq27 with its server options in tmux
// on a tq27-sim, at its main menu, and what the suites' tests do with it alike.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "e2e/harness.h"

namespace tq27::e2e {

// A command-line client's output (rigctl's) with its lines joined by blanks, the last one's
// end dropped.
inline std::string joined_lines(std::string out) {
  for (char& c : out) {
    if (c == '\n') c = ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A suite's fixture: its Simulator is its own (with the options its tests need), started with
// start(); the program is ended from the main menu after each test that leaves it running.
class ServedRadio : public ::testing::Test {
 protected:
  // tq27 with `servers` after its name (" --rigctld=127.0.0.1:4532"), on `sim`, at its main
  // menu.
  void start(const Simulator& sim, const std::string& servers) {
    session.emplace(program_command() + servers, program_options(sim));
    ASSERT_TRUE(start_program_at_menu(*session));
  }
  void TearDown() override {
    if (session && !session->has_exited()) end_program_at_menu(*session);
  }
  bool at_status_display() {
    session->key("M-d");
    return session->wait_for("Alt X for Main Menu");
  }
  bool back_at_menu() {
    session->key("M-x");
    return session->wait_for("ALT D for Display");
  }
  // At the status display, a client reads the radio's frequency and sets another, which
  // reaches the radio, reads back and shows on the operator's screen at its next cycle.
  // `client` runs rigctl with its arguments ("f", "F 7074000") and gives joined_lines().
  void expect_frequency_read_and_set(const Simulator& sim,
                                     const std::function<std::string(const std::string&)>& client) {
    ASSERT_TRUE(at_status_display());
    EXPECT_EQ(client("f"), "14250000");
    EXPECT_EQ(client("F 7074000"), "");
    EXPECT_TRUE(sim.wait_received("FA00007074000;\r"));
    EXPECT_EQ(client("f"), "7074000");
    EXPECT_TRUE(session->wait_for_row(9, "07.074.00")) << session->screen_text();
  }

  std::optional<TerminalSession> session;
};

}  // namespace tq27::e2e
