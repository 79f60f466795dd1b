// flrig's protocol met by clients this project did not write: Hamlib's FLRig backend (model
// 4) in Debian's rigctl, which most programs reach flrig through, and Python's xmlrpc.client, a
// strict reader of XML-RPC as fldigi's is; each against a loopback server around cut_request()
// and respond(), with the simulator's radio behind it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "flrig/flrig_session.h"
#include "flrig/http_request.h"
#include "support/loopback_server.h"
#include "support/process.h"

namespace tq27::flrig {
namespace {

using testing::Exchange;
using testing::LoopbackServer;
using testing::SimulatedRadio;

LoopbackServer::Protocol flrig_protocol(RadioAccess& radio) {
  return [&radio](std::string& received) -> std::optional<Exchange> {
    const RequestCut cut = cut_request(received);
    Exchange exchange;
    switch (cut.kind) {
      case RequestCut::Kind::incomplete:
        return std::nullopt;
      case RequestCut::Kind::refused:
        exchange.request = received;
        exchange.answer = cut.answer;
        exchange.close = true;
        return exchange;
      case RequestCut::Kind::request:
        break;
    }
    exchange.request = received.substr(0, cut.length);
    received.erase(0, cut.length);
    const Answer answer = respond(exchange.request, radio);
    exchange.answer = answer.bytes;
    exchange.close = answer.close_client;
    return exchange;
  };
}

bool rigctl_installed() {
  return !testing::output_lines("command -v rigctl >/dev/null 2>&1 && echo yes").empty();
}

std::vector<std::string> rigctl(const LoopbackServer& server, const std::string& commands) {
  return testing::output_lines("timeout 60 rigctl -m 4 -r " + server.address() +
                               " -C cache_timeout=0 " + commands + " 2>/dev/null");
}

// The methods of the calls the server was sent, in order.
std::vector<std::string> methods_called(LoopbackServer& server) {
  std::vector<std::string> methods;
  for (const Exchange& exchange : server.exchanges()) {
    const std::size_t start = exchange.request.find("<methodName>");
    const std::size_t end = exchange.request.find("</methodName>");
    if (start == std::string::npos || end == std::string::npos) continue;
    methods.push_back(exchange.request.substr(start + 12, end - start - 12));
  }
  return methods;
}

TEST(HamlibFlrig, OpensReadsAndSetsTheTs440s) {
  if (!rigctl_installed()) GTEST_SKIP() << "rigctl is not installed (libhamlib-utils)";
  SimulatedRadio radio(RadioModelKind::ts440s);
  LoopbackServer server(flrig_protocol(radio));
  const std::vector<std::string> got =
      rigctl(server, "f F 7074000 f m M LSB 0 m V VFOB v V VFOA T 1 t T 0 t");
  const std::vector<std::string> expected = {"14250000", "7074000", "USB", "0", "LSB",
                                             "0",        "VFOB",    "1",   "0"};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(radio.sent, (std::vector<std::string>{"FA00007074000;", "MD1;", "FN1;", "FN0;",
                                                  "TX;", "RX;"}));
  // Every call carried Hamlib's processing instruction, and none was refused as XML.
  const std::vector<Exchange> exchanges = server.exchanges();
  ASSERT_FALSE(exchanges.empty());
  for (const Exchange& exchange : exchanges) {
    EXPECT_NE(exchange.request.find("<?clientid="), std::string::npos);
    EXPECT_EQ(exchange.answer.find("not an XML-RPC call"), std::string::npos) << exchange.answer;
  }
  const std::vector<std::string> methods = methods_called(server);
  ASSERT_GE(methods.size(), 2u);
  EXPECT_EQ(methods[0], "main.get_version");
  EXPECT_EQ(methods[1], "rig.get_xcvr");
}

// Hamlib's FLRig backend closes the rig on a level flrig does not answer: rigctl's "f" after
// it would never run.
TEST(HamlibFlrig, ReadsAndSetsTheLevelsTheRadioLacksAndGoesOn) {
  if (!rigctl_installed()) GTEST_SKIP() << "rigctl is not installed (libhamlib-utils)";
  SimulatedRadio radio(RadioModelKind::ts440s);
  LoopbackServer server(flrig_protocol(radio));
  const std::vector<std::string> got =
      rigctl(server, "l RFPOWER l AF l RF l MICGAIN L RFPOWER 0.5 L AF 0.3 f");
  const std::vector<std::string> expected = {"0.000000", "0.200000", "2.500000", "0.100000",
                                             "14250000"};
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(radio.sent.empty());
}

// WSJT-X's split "Rig": VFO B's mode is set by going over to it and back.
TEST(HamlibFlrig, SetsTheTransmitVfosMode) {
  if (!rigctl_installed()) GTEST_SKIP() << "rigctl is not installed (libhamlib-utils)";
  SimulatedRadio radio(RadioModelKind::ts440s);
  LoopbackServer server(flrig_protocol(radio));
  rigctl(server, "S 1 VFOB X LSB 0");
  EXPECT_EQ(radio.sent, (std::vector<std::string>{"SP1;", "FN1;", "MD1;", "FN0;"}));
}

TEST(HamlibFlrig, FindsNoTransmitterInTheR5000) {
  if (!rigctl_installed()) GTEST_SKIP() << "rigctl is not installed (libhamlib-utils)";
  SimulatedRadio radio(RadioModelKind::r5000);
  LoopbackServer server(flrig_protocol(radio));
  const std::vector<std::string> got = rigctl(server, "t T 1 t f");
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got.front(), "0");
  EXPECT_EQ(got.back(), "14250000");
  EXPECT_TRUE(radio.sent.empty());
}

TEST(PythonXmlRpc, ReadsEveryAnswerAndFault) {
  SimulatedRadio radio(RadioModelKind::ts440s);
  LoopbackServer server(flrig_protocol(radio));
  testing::TempDir dir;
  const std::string script = dir.file("client.py");
  // One kept-alive connection for all the calls, as fldigi keeps it.
  testing::write_file(script, R"(import sys, xmlrpc.client
rig = xmlrpc.client.ServerProxy("http://" + sys.argv[1])
print(rig.main.get_version())
print(rig.rig.get_vfoB())
rig.rig.set_vfoA(7074000.0)
print(rig.rig.get_vfo())
print(rig.rig.get_modes())
print(rig.rig.get_bws())
print(rig.rig.get_ptt())
try:
    rig.rig.set_vfo(50000.0)
except xmlrpc.client.Fault as fault:
    print(fault.faultCode, fault.faultString)
print(rig.rig.get_volume())
try:
    rig.rig.no_such_method()
except xmlrpc.client.Fault as fault:
    print(fault.faultCode, fault.faultString)
print("rig.set_vfoB_fast" in rig.system.listMethods())
)");
  const std::vector<std::string> got = testing::output_lines(
      "timeout 60 /usr/bin/python3 " + script + " " + server.address() + " 2>&1");
  const std::vector<std::string> expected = {
      "1.4.7",
      "7050000",
      "7074000",
      "['LSB', 'USB', 'CW', 'FM', 'AM', 'FSK']",
      "[['Bandwidth', 'NONE']]",
      "0",
      "-1 rig.set_vfo: the radio tunes 100 kHz to 30 MHz",
      "20",
      "-1 rig.no_such_method: unknown method name",
      "True"};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(radio.sent, (std::vector<std::string>{"FA00007074000;"}));
}

}  // namespace
}  // namespace tq27::flrig
