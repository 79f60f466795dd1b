// tq27 --rigctld ended by a signal while a client holds the radio keyed: the last command the
// radio hears is "RX;". The end signals take the orderly way (the line let go); the crash
// signals write "RX;" from the handler itself before the program dies by the signal.

#include <csignal>

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"
#include "support/case_names.h"
#include "support/waiting_peer.h"

namespace tq27::e2e {
namespace {

struct SignalEnding {
  const char* name;
  int signal_number;
  bool crash;  // the program dies by the signal rather than ending itself
};

// The last command line the radio heard, with its byte 13.
std::string last_line(const std::string& received) {
  if (received.empty() || received.back() != '\r') return received;
  const std::size_t before = received.rfind('\r', received.size() - 2);
  return received.substr(before == std::string::npos ? 0 : before + 1);
}

class SharingEnds : public ::testing::TestWithParam<SignalEnding> {};

TEST_P(SharingEnds, ARadioKeyedByAClientHearsReceiveLast) {
  Simulator sim;
  const int port = free_local_port();
  const std::string address = "127.0.0.1:" + std::to_string(port);
  TerminalSession session(program_command() + " --rigctld=" + address, program_options(sim));
  ASSERT_TRUE(start_program_at_menu(session));
  // The client stays connected to the end: one that goes is put back to receive by the server.
  testing::WaitingPeer client(port);
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.send("T 1\n"));
  ASSERT_TRUE(sim.wait_received("TX;\r"));
  ASSERT_TRUE(sim.wait_quiet());
  ASSERT_EQ(last_line(sim.received()), "TX;\r");

  ASSERT_EQ(::kill(session.pid(), GetParam().signal_number), 0);
  const std::optional<int> status = session.wait_exit();
  ASSERT_TRUE(status.has_value());
  if (GetParam().crash) {
    EXPECT_NE(*status, 0);
  }
  ASSERT_TRUE(sim.wait_received("RX;\r", default_deadline, sim.received().find("TX;\r")));
  ASSERT_TRUE(sim.wait_quiet());
  EXPECT_EQ(last_line(sim.received()), "RX;\r") << sim.received();
  // The program's screen is gone: the terminal was given back on either way.
  EXPECT_TRUE(session.wait_gone("ALT X to Exit to Dos", 5s)) << session.screen_text();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SharingEnds,
    ::testing::Values(SignalEnding{"Quit", SIGQUIT, false}, SignalEnding{"Usr1", SIGUSR1, false},
                      SignalEnding{"Usr2", SIGUSR2, false}, SignalEnding{"Alrm", SIGALRM, false},
                      SignalEnding{"Xcpu", SIGXCPU, false}, SignalEnding{"Pipe", SIGPIPE, false},
                      SignalEnding{"Vtalrm", SIGVTALRM, false},
                      SignalEnding{"Rtmin", SIGRTMIN, false},
                      SignalEnding{"Abrt", SIGABRT, true}, SignalEnding{"Segv", SIGSEGV, true},
                      SignalEnding{"Bus", SIGBUS, true}, SignalEnding{"Fpe", SIGFPE, true},
                      SignalEnding{"Ill", SIGILL, true}),
    tq27::testing::CaseName());

}  // namespace
}  // namespace tq27::e2e
