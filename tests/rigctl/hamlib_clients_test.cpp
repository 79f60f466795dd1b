// The protocol met by clients this project did not write: Debian's rigctl and Python's Hamlib
// module, each opening Hamlib's NET rigctl (model 2) against a loopback server around
// answer_line(), with the simulator's radio behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "link/radio_access.h"
#include "rigctl/request_line.h"
#include "support/loopback_server.h"
#include "support/process.h"

namespace tq27::rigctl {
namespace {

using testing::Exchange;
using testing::LoopbackServer;
using testing::SimulatedRadio;

// rigctld's protocol around answer_line(): lines cut as rigctld cuts them.
LoopbackServer::Protocol rigctld_protocol(RadioAccess& radio) {
  return [&radio](std::string& received) -> std::optional<Exchange> {
    std::optional<std::string> line = take_request_line(received);
    if (!line) return std::nullopt;
    Exchange exchange;
    exchange.request = *line;
    exchange.answer = answer_line(*line, radio);
    exchange.close = ends_session(*line);
    return exchange;
  };
}

using testing::output_lines;

bool installed(const std::string& check) {
  return !output_lines(check + " >/dev/null 2>&1 && echo yes").empty();
}

// Hamlib's cache off, so that every read reaches the server.
std::string rigctl(const LoopbackServer& server, const std::string& commands) {
  return "timeout 60 rigctl -m 2 -r " + server.address() + " -C cache_timeout=0 " + commands +
         " 2>/dev/null";
}

std::vector<std::string> lines_received(LoopbackServer& server) {
  std::vector<std::string> lines;
  for (const Exchange& exchange : server.exchanges()) lines.push_back(exchange.request);
  return lines;
}

TEST(HamlibRigctl, OpensReadsAndSetsTheTs440s) {
  if (!installed("command -v rigctl")) GTEST_SKIP() << "rigctl is not installed (libhamlib-utils)";
  SimulatedRadio radio(RadioModelKind::ts440s);
  LoopbackServer server(rigctld_protocol(radio));
  const std::vector<std::string> got = output_lines(rigctl(
      server, "f F 7074000 f m M LSB 0 m v V VFOB v V VFOA S 1 VFOB s t T 1 t T 0 t"));
  const std::vector<std::string> expected = {"14250000", "7074000", "USB", "2200", "LSB", "2200",
                                             "VFOA",     "VFOB",    "1",   "VFOB", "0",   "1",
                                             "0"};
  EXPECT_EQ(got, expected);
  // The frequency is targetable: the client's open reads VFO B's without going over to it,
  // so only its own "V VFOB" ... "V VFOA" switch the radio.
  EXPECT_EQ(radio.sent, (std::vector<std::string>{"FA00007074000;", "MD1;", "FN1;", "FN0;",
                                                  "SP1;", "TX;", "RX;"}));
  // What the NET rigctl backend asks on open, before the first command: no "V".
  const std::vector<std::string> received = lines_received(server);
  const std::vector<std::string> opening = {"\\chk_vfo", "\\dump_state", "v", "f", "f", "s",
                                            "m"};
  ASSERT_GE(received.size(), opening.size());
  EXPECT_EQ(std::vector<std::string>(received.begin(), received.begin() + opening.size()),
            opening);
  EXPECT_EQ(received.back(), "q");
}

TEST(HamlibRigctl, FindsNoTransmitterInTheR5000) {
  if (!installed("command -v rigctl")) GTEST_SKIP() << "rigctl is not installed (libhamlib-utils)";
  SimulatedRadio radio(RadioModelKind::r5000);
  LoopbackServer server(rigctld_protocol(radio));
  const std::vector<std::string> got = output_lines(rigctl(server, "t T 1 f"));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "0");
  EXPECT_NE(std::find(got.begin(), got.end(), "Feature not available"), got.end());
  EXPECT_EQ(got.back(), "14250000");
  // Nothing: the open reads without switching, and "T 1" is refused.
  EXPECT_EQ(radio.sent, std::vector<std::string>{});
}

// The radio was left on VFO A by the last of the client's VFO changes.
bool ends_on_vfo_a(const std::vector<std::string>& sent) {
  const auto last = std::find_if(sent.rbegin(), sent.rend(),
                                 [](const std::string& command) { return command.starts_with("FN"); });
  return last == sent.rend() || *last == "FN0;";
}

// WSJT-X's "Split Operation: Rig": the transmit frequency and mode go to VFO B, the operator
// stays on VFO A with its own mode. With no VFO the server can be told on a line, Hamlib's
// client reaches VFO B by "V VFOB" ... "V VFOA", "X" by the server's own way there and back.
TEST(HamlibRigctl, SetsTheTransmitVfosFrequencyAndMode) {
  if (!installed("command -v rigctl")) GTEST_SKIP() << "rigctl is not installed (libhamlib-utils)";
  SimulatedRadio radio(RadioModelKind::ts440s);
  LoopbackServer server(rigctld_protocol(radio));
  const std::vector<std::string> got =
      output_lines(rigctl(server, "S 1 VFOB I 7050000 X LSB 0 x K 7060000 CW 0 x v f m"));
  const std::vector<std::string> expected = {"LSB",  "2200",     "CW",  "2200",
                                             "VFOA", "14250000", "USB", "2200"};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(answer_line("k", radio), "7060000\nCW\n2200\n");
  EXPECT_TRUE(ends_on_vfo_a(radio.sent));
}

const std::string python = "/usr/bin/python3";

// What a Python client prints: Hamlib's model 2 opened on the server, its cache off, then the
// program.
std::vector<std::string> run_python(const LoopbackServer& server, const std::string& program) {
  testing::TempDir dir;
  const std::string script = dir.file("client.py");
  testing::write_file(script, R"(import sys, Hamlib
Hamlib.rig_set_debug(Hamlib.RIG_DEBUG_NONE)
rig = Hamlib.Rig(2)
rig.set_conf("rig_pathname", sys.argv[1])
rig.set_conf("cache_timeout", "0")
rig.open()
)" + program);
  return output_lines("timeout 60 " + python + " " + script + " " + server.address() +
                      " 2>/dev/null");
}

TEST(HamlibPython, OpensModel2AndDrivesTheRadio) {
  if (!installed(python + " -c 'import Hamlib'")) {
    GTEST_SKIP() << "Python's Hamlib module is not installed (python3-hamlib)";
  }
  SimulatedRadio radio(RadioModelKind::ts440s);
  LoopbackServer server(rigctld_protocol(radio));
  const std::vector<std::string> got = run_python(server, R"(print(rig.error_status)
print(int(rig.get_freq()))
rig.set_freq(Hamlib.RIG_VFO_CURR, 7074000)
print(int(rig.get_freq()))
rig.set_mode(Hamlib.RIG_MODE_LSB)
print(rig.get_mode())
rig.set_vfo(Hamlib.RIG_VFO_B)
print(rig.get_vfo() == Hamlib.RIG_VFO_B)
rig.set_vfo(Hamlib.RIG_VFO_A)
rig.set_split_vfo(Hamlib.RIG_SPLIT_ON, Hamlib.RIG_VFO_B)
rig.set_split_freq(Hamlib.RIG_VFO_CURR, 7076000)
print(int(rig.get_split_freq(Hamlib.RIG_VFO_CURR)))
rig.set_ptt(Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_ON)
print(rig.get_ptt(Hamlib.RIG_VFO_CURR))
rig.set_ptt(Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_OFF)
print(rig.get_ptt(Hamlib.RIG_VFO_CURR))
print(rig.error_status)
rig.close()
)");
  const std::vector<std::string> expected = {"0", "14250000", "7074000", "[8, 2200]", "True",
                                             "7076000", "1", "0", "0"};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(radio.sent,
            (std::vector<std::string>{"FA00007074000;", "MD1;", "FN1;", "FN0;", "SP1;",
                                      "FB00007076000;", "TX;", "RX;"}));
}

// WSJT-X's split with a mode: Hamlib's set_split_freq_mode. No error, the transmit VFO gets
// both, and the operator's VFO keeps its frequency and mode.
TEST(HamlibPython, SetsTheSplitFrequencyAndModeAsWsjtxDoes) {
  if (!installed(python + " -c 'import Hamlib'")) {
    GTEST_SKIP() << "Python's Hamlib module is not installed (python3-hamlib)";
  }
  SimulatedRadio radio(RadioModelKind::ts440s);
  LoopbackServer server(rigctld_protocol(radio));
  const std::vector<std::string> got = run_python(server, R"(rig.set_split_vfo(Hamlib.RIG_SPLIT_ON, Hamlib.RIG_VFO_B)
rig.set_split_freq_mode(7050500, Hamlib.RIG_MODE_USB, 0)
print(rig.error_status)
rig.set_split_freq_mode(7051000, Hamlib.RIG_MODE_CW, 0)
print(rig.error_status)
print(rig.get_split_mode(Hamlib.RIG_VFO_CURR))
rig.close()
)");
  EXPECT_EQ(got, (std::vector<std::string>{"0", "0", "[2, 2200]"}));
  EXPECT_EQ(answer_line("k", radio), "7051000\nCW\n2200\n");
  EXPECT_EQ(answer_line("fmv", radio), "14250000\nUSB\n2200\nVFOA\n");
  EXPECT_TRUE(ends_on_vfo_a(radio.sent));
}

}  // namespace
}  // namespace tq27::rigctl
