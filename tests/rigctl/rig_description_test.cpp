// What Hamlib's NET rigctl backend reads on open. Its reader takes exactly these lines, in this
// order: a line too many or too few and every field after it is read as the wrong one.

#include <gtest/gtest.h>

#include <string>

#include "support/fake_radio_access.h"
#include "rigctl/request_line.h"

namespace tq27::rigctl {
namespace {

std::string answer(const std::string& line, RadioModelKind kind) {
  FakeRadioAccess radio;
  radio.model = kind;
  return answer_line(line, radio);
}

std::string transmit_band(const std::string& from, const std::string& to) {
  const std::string range = from + ".000000 " + to + ".000000 ";
  return range + "0x3e 5000 200000 0x10000003 0x0\n" + range + "0x1 2000 110000 0x10000003 0x0\n";
}

const std::string ts440_state =
    "1\n2002\n0\n"
    "100000.000000 30000000.000000 0x3f -1 -1 0x10000003 0x0\n"
    "0 0 0 0 0 0 0\n" +
    transmit_band("1800000", "1999999") + transmit_band("3500000", "3999999") +
    transmit_band("7000000", "7300000") + transmit_band("10100000", "10150000") +
    transmit_band("14000000", "14350000") + transmit_band("18068000", "18168000") +
    transmit_band("21000000", "21450000") + transmit_band("24890000", "24990000") +
    transmit_band("28000000", "29700000") +
    "0 0 0 0 0 0 0\n"
    "0x3f 10\n0 0\n"
    "0x1e 2200\n0x1 6000\n0x20 12000\n0 0\n"
    "1270\n1270\n0\n0\n\n\n"
    "0x81000000\n0x81010000\n0x0\n0x0\n0x0\n0x0\n";

const std::string settings_after(const std::string& ptt_type) {
  return "vfo_ops=0x60\nptt_type=" + ptt_type +
         "\ntargetable_vfo=0x1\n"
         "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n"
         "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\n"
         "timeout=1000\ndone\n";
}

TEST(DumpState, Ts440sAsHamlibsOwnModelOfItWithItsSwitchesAndSteps) {
  EXPECT_EQ(answer("\\dump_state", RadioModelKind::ts440s), ts440_state + settings_after("0x1"));
}

TEST(DumpState, R5000ReceivesOnlyAndHasNoPtt) {
  const std::string expected =
      "1\n2015\n0\n"
      "100000.000000 30000000.000000 0x3f -1 -1 0x10000003 0x0\n"
      "0 0 0 0 0 0 0\n"
      "0 0 0 0 0 0 0\n"
      "0x3f 10\n0 0\n"
      "0x1e 2400\n0x1 6000\n0x20 12000\n0 0\n"
      "1270\n0\n0\n0\n\n\n"
      "0x1000000\n0x1010000\n0x0\n0x0\n0x0\n0x0\n" +
      settings_after("0x0");
  EXPECT_EQ(answer("\\dump_state", RadioModelKind::r5000), expected);
}

TEST(DumpState, ExtendedStopsBeforeTheSettings) {
  EXPECT_EQ(answer("+\\dump_state", RadioModelKind::ts440s),
            "dump_state:\n" + ts440_state + "RPRT 0\n");
  EXPECT_EQ(answer(";\\dump_state", RadioModelKind::ts440s),
            "dump_state:;" + ts440_state + "RPRT 0\n");
}

TEST(DumpCaps, NamesTheRadioAndEndsWithRprt) {
  const std::string ts440 = answer("\\dump_caps", RadioModelKind::ts440s);
  EXPECT_EQ(ts440.rfind("Caps dump for model: 2002\nModel name:\tTS-440S\nMfg name:\tKenwood\n", 0),
            0u);
  EXPECT_NE(ts440.find("Can set PTT:\tY\n"), std::string::npos);
  EXPECT_EQ(ts440.substr(ts440.size() - 8), "\nRPRT 0\n");

  const std::string r5000 = answer("+1", RadioModelKind::r5000);
  EXPECT_EQ(r5000.rfind("dump_caps:\nCaps dump for model: 2015\nModel name:\tR-5000\n", 0), 0u);
  EXPECT_NE(r5000.find("Can set PTT:\tN\n"), std::string::npos);
  EXPECT_EQ(r5000.substr(r5000.size() - 8), "\nRPRT 0\n");
}

// A client that reads one and not the other must learn the same radio.
TEST(DumpCaps, AgreesWithTheState) {
  for (const RadioModelKind kind : {RadioModelKind::ts440s, RadioModelKind::r5000}) {
    const std::string state = answer("\\dump_state", kind);
    const std::string caps = answer("\\dump_caps", kind);
    const bool targetable = state.find("targetable_vfo=0x0\n") == std::string::npos;
    EXPECT_NE(caps.find(targetable ? "Has targetable VFO: Y\n" : "Has targetable VFO: N\n"),
              std::string::npos);
    const bool receiver = kind == RadioModelKind::r5000;
    EXPECT_NE(caps.find(receiver ? "Set functions: LOCK RIT \n" : "Set functions: LOCK RIT XIT \n"),
              std::string::npos);
    EXPECT_NE(state.find(receiver ? "\n0x1010000\n" : "\n0x81010000\n"), std::string::npos);
    EXPECT_NE(caps.find("VFO Ops: UP DOWN \n"), std::string::npos);
    EXPECT_NE(state.find("vfo_ops=0x60\n"), std::string::npos);
    EXPECT_NE(caps.find(std::string("Can set Split Mode:\t") + (receiver ? "N" : "Y")),
              std::string::npos);
  }
}

}  // namespace
}  // namespace tq27::rigctl
