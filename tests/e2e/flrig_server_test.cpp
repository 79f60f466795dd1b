// tq27 --flrig against clients this project did not write: Hamlib's FLRig backend (rigctl -m
// 4), which WSJT-X, JS8Call and the loggers reach flrig through, and Python's xmlrpc.client, as
// fldigi reads flrig; beside a rigctld client on the same run, while the real tq27 runs its
// screens in tmux against tq27-sim.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/polling_client.h"
#include "e2e/served_radio.h"

namespace tq27::e2e {
namespace {

std::string flrig_call(const std::string& method) {
  const std::string xml = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>" + method +
                          "</methodName>\r\n</methodCall>\r\n";
  return "POST /RPC2 HTTP/1.1\r\nContent-Type: text/xml\r\nContent-Length: " +
         std::to_string(xml.size()) + "\r\n\r\n" + xml;
}

// The status display's polls the radio has heard so far.
std::size_t status_polls(const Simulator& sim) {
  const std::string log = sim.received();
  std::size_t count = 0;
  for (std::size_t at = log.find("IF;"); at != std::string::npos; at = log.find("IF;", at + 1)) {
    ++count;
  }
  return count;
}

class FlrigServer : public ServedRadio {
 protected:
  void SetUp() override {
    flrig_port = free_local_port();
    rigctld_port = free_local_port();
    flrig_address = "127.0.0.1:" + std::to_string(flrig_port);
    rigctld_address = "127.0.0.1:" + std::to_string(rigctld_port);
    start(sim, " --flrig=" + flrig_address + " --rigctld=" + rigctld_address);
  }
  // One rigctl -m 4 run, Hamlib's cache off: its output with the lines joined by blanks.
  std::string rigctl(const std::string& arguments) const {
    return joined_lines(run_capture("timeout 30 rigctl -m 4 -r " + flrig_address +
                                    " -C cache_timeout=0 " + arguments + " 2>/dev/null"));
  }

  Simulator sim;
  int flrig_port = 0;
  int rigctld_port = 0;
  std::string flrig_address;
  std::string rigctld_address;
};

TEST_F(FlrigServer, HamlibsFlrigBackendReadsAndSetsWhileTheStatusDisplayRuns) {
  expect_frequency_read_and_set(sim,
                                [&](const std::string& arguments) { return rigctl(arguments); });
  EXPECT_EQ(rigctl("M LSB 0 m"), "LSB 0");
  EXPECT_TRUE(sim.wait_received("MD1;\r"));
  EXPECT_TRUE(session->wait_for_row(9, "LSB")) << session->screen_text();
  EXPECT_EQ(rigctl("V VFOB v V VFOA v"), "VFOB VFOA");
  EXPECT_EQ(rigctl("T 1 t T 0 t"), "1 0");
  EXPECT_TRUE(sim.wait_received("TX;\r"));
  EXPECT_TRUE(sim.wait_received("RX;\r"));
  ASSERT_TRUE(back_at_menu());
}

TEST_F(FlrigServer, HamlibsFlrigBackendSplit) {
  const std::string got = rigctl("S 1 VFOB s S 0 VFOA s");
  EXPECT_NE(got.find("1 VFOB"), std::string::npos) << got;
  EXPECT_NE(got.find("0 VFOA"), std::string::npos) << got;
}

TEST_F(FlrigServer, PythonsXmlRpcClientOnOneKeptAliveConnection) {
  const std::string out = run_capture(
      "timeout 30 /usr/bin/python3 -c 'import sys, xmlrpc.client\n"
      "rig = xmlrpc.client.ServerProxy(\"http://" + flrig_address + "\")\n"
      "print(rig.rig.get_vfo()); rig.rig.set_vfoA(3573000.0); print(rig.rig.get_vfo())\n"
      "print(rig.rig.get_mode())\n"
      "try:\n  rig.rig.set_vfo(50000.0)\nexcept xmlrpc.client.Fault as f: print(f.faultString)\n"
      "' 2>&1");
  EXPECT_EQ(out, "14250000\n3573000\nUSB\nrig.set_vfo: the radio tunes 100 kHz to 30 MHz\n");
  EXPECT_TRUE(sim.wait_received("FA00003573000;\r"));
}

// A client of each protocol polling at once at the status display: both are answered all the
// while, a set through either reaches the radio and the screen, and the display keeps its cycle.
TEST_F(FlrigServer, AClientOfEachProtocolAtOnceAtTheStatusDisplay) {
  ASSERT_TRUE(at_status_display());
  // flrig's rig.get_vfo and rigctld's "f" on kept-alive connections; a good answer holds a
  // frequency.
  PollingClient flrig(flrig_port, flrig_call("rig.get_vfo"), "</methodResponse>");
  PollingClient rigctld(rigctld_port, "f\n", "\n");
  EXPECT_TRUE(wait_until(default_deadline, [&] {
    return flrig.good_answers() > 10 && rigctld.good_answers() > 10;
  })) << flrig.good_answers() << " " << rigctld.good_answers();
  EXPECT_EQ(rigctl("F 3573000"), "");
  EXPECT_TRUE(session->wait_for_row(9, "03.573.00")) << session->screen_text();
  const std::string set = run_capture("printf 'F 7040000\\n' | timeout 10 socat -t 5 - TCP:" +
                                      rigctld_address);
  EXPECT_EQ(set, "RPRT 0\n");
  EXPECT_TRUE(session->wait_for_row(9, "07.040.00")) << session->screen_text();
  // The display's own polls go on at its pace while both clients poll: at least three in 4 s
  // (one every ~0.8 s), the clients' reads answered from them.
  const std::size_t polls_before = status_polls(sim);
  const int flrig_before = flrig.good_answers();
  const int rigctld_before = rigctld.good_answers();
  EXPECT_TRUE(wait_until(default_deadline, [&] { return status_polls(sim) >= polls_before + 3; }));
  EXPECT_GT(flrig.good_answers(), flrig_before);
  EXPECT_GT(rigctld.good_answers(), rigctld_before);
  ASSERT_TRUE(back_at_menu());
}

TEST_F(FlrigServer, TheTitleNamesBothServersAndAllTheirClients) {
  const std::string servers = "tq27 - rigctld " + rigctld_address + ", flrig " + flrig_address;
  EXPECT_TRUE(wait_until(default_deadline, [&] {
    return session->title() == servers + ", 0 clients";
  })) << session->title();
  testing::ChildProcess rigctld_client({"/bin/sh", "-c", "sleep 3 | socat - TCP:" + rigctld_address});
  testing::ChildProcess flrig_client({"/bin/sh", "-c", "sleep 3 | socat - TCP:" + flrig_address});
  EXPECT_TRUE(wait_until(default_deadline, [&] {
    return session->title() == servers + ", 2 clients";
  })) << session->title();
}

// What is no request of flrig's protocol gets its HTTP error and closes only its own client.
TEST_F(FlrigServer, ARefusedRequestClosesOnlyItsClient) {
  PollingClient rigctld(rigctld_port, "f\n", "\n");
  const std::string refused = run_capture(
      "printf 'GET / HTTP/1.1\\r\\nHost: x\\r\\n\\r\\n' | timeout 10 socat -t 5 - TCP:" +
      flrig_address);
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 405")) << refused;
  EXPECT_EQ(rigctl("f"), "14250000");
  const int before = rigctld.good_answers();
  EXPECT_TRUE(wait_until(default_deadline, [&] { return rigctld.good_answers() > before + 3; }));
}

TEST(FlrigServerStart, APortInUseIsRefusedBeforeTheScreenIsDrawn) {
  const int port = free_local_port();
  const int holder = listen_on_local_port(port);
  ASSERT_GE(holder, 0);
  Simulator sim;
  TerminalSession session(program_command() + " --rigctld=" +
                              std::to_string(free_local_port()) + " --flrig=" +
                              std::to_string(port) +
                              " 2> err.txt; status=$?; cat err.txt; echo status $status; sleep 30",
                          program_options(sim));
  EXPECT_TRUE(session.wait_for("status 1")) << session.screen_text();
  EXPECT_TRUE(session.wait_for("tq27: --flrig: ")) << session.screen_text();
  EXPECT_TRUE(session.wait_for("already in use")) << session.screen_text();
  // flrig's own port: flrig is the likely holder.
  const std::string told = read_file(session.workdir() + "/err.txt");
  EXPECT_NE(told.find("already in use (is flrig or another tq27 running?)\n"), std::string::npos)
      << told;
  EXPECT_EQ(session.screen_text().find("Which Com Port"), std::string::npos);
  ::close(holder);
}

}  // namespace
}  // namespace tq27::e2e
