// tq27 --rigctld: a client's request is carried out or answered at every wait of the program,
// also when it came in during the last exchange of a screen (nothing follows it on the line
// then) and while a failure report waits for its key (the radio is gone then).

#include <csignal>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/harness.h"
#include "support/waiting_peer.h"

namespace tq27::e2e {
namespace {

using testing::WaitingPeer;

// Well beyond the server's own limit for a request (900 ms), for a loaded machine; a request
// that is carried out at once answers "RPRT 0", one given up on "RPRT -5".
constexpr auto answer_deadline = 3s;

class SharingWaits : public ::testing::Test {
 protected:
  // tq27 --rigctld against a simulator started with these options.
  void launch(std::vector<std::string> sim_options = {}) {
    sim.emplace(std::move(sim_options));
    port = free_local_port();
    session.emplace(program_command() + " --rigctld=127.0.0.1:" + std::to_string(port),
                    program_options(*sim));
  }
  void start(std::vector<std::string> sim_options = {}) {
    launch(std::move(sim_options));
    ASSERT_TRUE(start_program_at_menu(*session));
  }
  void TearDown() override {
    if (session && !session->has_exited()) {
      ::kill(session->pid(), SIGTERM);
      session->wait_exit();
    }
  }
  // Waits for the radio to hear `line` (with its byte 13) once more after what it heard so far.
  bool wait_heard_next(const std::string& line) {
    return sim->wait_received(line + "\r", default_deadline, sim->received().size());
  }

  std::optional<Simulator> sim;
  int port = 0;
  std::optional<TerminalSession> session;
};

// Alt X is taken at the key look that ends a poll cycle, after the cycle's memory query: a set
// sent during that query's pause is queued with no exchange of the status display to follow.
TEST_F(SharingWaits, ASetSentDuringTheLastExchangeOfTheStatusDisplayIsCarriedOutAtTheMenu) {
  start();
  session->key("M-d");
  ASSERT_TRUE(session->wait_for("Alt X for Main Menu"));
  WaitingPeer client(port);
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(wait_heard_next("MR0000;"));
  session->key("M-x");
  ASSERT_TRUE(client.send("F 7074000\n"));
  EXPECT_EQ(client.line(answer_deadline), "RPRT 0");
  EXPECT_TRUE(sim->wait_received("FA00007074000;\r"));
  EXPECT_TRUE(session->wait_for("ALT D for Display"));
}

// The read-out's last exchange is the transmit query of channel 99; the pages wait for a key
// after it.
TEST_F(SharingWaits, ASetSentAtTheEndOfTheReadOutIsCarriedOutAtThePages) {
  start();
  WaitingPeer client(port);
  ASSERT_TRUE(client.connected());
  session->key("M-m");
  ASSERT_TRUE(sim->wait_received("MR1099;\r", 60s));
  ASSERT_TRUE(client.send("F 7074000\n"));
  EXPECT_EQ(client.line(answer_deadline), "RPRT 0");
  EXPECT_TRUE(sim->wait_received("FA00007074000;\r"));
  EXPECT_TRUE(session->wait_for("Alt S  Save All Memories to Disk"));
}

// The radio's line goes dead under the status display: while "Hit any key" waits, a client
// that was waiting for the radio is answered and closed, and a new one is closed at once.
TEST_F(SharingWaits, WhileTheReportWaitsForItsKeyClientsAreTurnedAway) {
  start({"--drop-after", "8"});
  WaitingPeer before(port);
  ASSERT_TRUE(before.connected());
  // Answered without the radio: the client is in.
  ASSERT_TRUE(before.send("\\chk_vfo\n"));
  ASSERT_EQ(before.line(answer_deadline), "0");
  session->key("M-d");
  ASSERT_TRUE(session->wait_for("Hit any key to return to system"));
  EXPECT_TRUE(before.closed_within(answer_deadline));

  WaitingPeer after(port);
  ASSERT_TRUE(after.connected());  // the listener's backlog takes it; tq27 then closes it
  after.send("f\n");
  EXPECT_TRUE(after.closed_within(answer_deadline));
  EXPECT_EQ(after.line(0ms), std::nullopt);
  EXPECT_EQ(session->type_until_exit("k"), 1);
}

// A radio that never answers the identification: nothing is served, and while the
// no-communications report waits for its key a client is closed rather than left hanging.
TEST_F(SharingWaits, WhileTheNoCommunicationsReportWaitsAClientIsClosed) {
  launch({"--silent"});
  ASSERT_TRUE(session->wait_for("Which Com Port"));
  session->type("1");
  session->key("Enter");
  ASSERT_TRUE(session->wait_for("Any key to continue.", 30s)) << session->screen_text();
  WaitingPeer client(port);
  ASSERT_TRUE(client.connected());
  client.send("f\n");
  EXPECT_TRUE(client.closed_within(answer_deadline));
  EXPECT_EQ(client.line(0ms), std::nullopt);
}

}  // namespace
}  // namespace tq27::e2e
