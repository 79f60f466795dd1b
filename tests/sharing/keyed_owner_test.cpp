// While one client keys the transmitter, nothing another client asks switches the VFO or the
// mode: a set that would is refused (rigctld's "RPRT -9", a flrig fault) and nothing of it
// reaches the radio (at most the status it reads first), a read is answered from what is known, and the owner itself may go on.
// Both protocols, at the main menu's key wait, on the fake line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flrig_post.h"
#include "ordered_radio.h"
#include "peer.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

class KeyedOwner : public ::testing::Test, public OrderedRadioServer {
 protected:
  // Sends `request` and serves until what came ends with `ending`; what came.
  std::string ask(Peer& peer, const std::string& request, const std::string& ending) {
    const std::size_t before = peer.received().size();
    peer.send(request);
    serve_until([&] {
      const std::string& got = peer.received();
      return got.size() > before && got.ends_with(ending);
    });
    return peer.received().substr(before);
  }
  // The commands the radio heard from `from` on that switch the VFO or the mode.
  std::vector<std::string> switches_heard(std::size_t from) const {
    std::vector<std::string> heard;
    for (std::size_t i = from; i < serial.line->heard.size(); ++i) {
      const std::string& text = serial.line->heard[i];
      if (text.starts_with("FN") || text.starts_with("MD")) heard.push_back(text);
    }
    return heard;
  }

  Peer owner{rigctl_listener.name()};
};

struct RefusedCase {
  const char* name;
  bool flrig;
  std::string request;
};

class SwitchWhileAnotherKeys : public KeyedOwner,
                               public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SwitchWhileAnotherKeys, IsRefusedAndNothingOfItReachesTheRadio) {
  Peer other(GetParam().flrig ? flrig_listener.name() : rigctl_listener.name());
  ASSERT_EQ(ask(owner, "T 1\n", "\n"), "RPRT 0\n");
  const std::size_t keyed_at = serial.line->heard.size();
  const std::string answer = ask(other, GetParam().request, GetParam().flrig ? ">\r\n" : "\n");
  if (GetParam().flrig) {
    EXPECT_NE(answer.find("<fault>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("another client keys the transmitter"), std::string::npos) << answer;
  } else {
    EXPECT_EQ(answer, "RPRT -9\n");
  }
  // At most the status read it needs first.
  for (std::size_t i = keyed_at; i < serial.line->heard.size(); ++i) {
    EXPECT_EQ(serial.line->heard[i], "IF;");
  }
  EXPECT_EQ(radio.function, '0');
  EXPECT_EQ(radio.mode_a, '2');
  EXPECT_EQ(radio.vfo_b, 7'050'000);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwitchWhileAnotherKeys,
    ::testing::Values(RefusedCase{"RigctlVfo", false, "V VFOB\n"},
                      RefusedCase{"RigctlMode", false, "M LSB 0\n"},
                      RefusedCase{"RigctlTransmitMode", false, "X LSB 0\n"},
                      // Its frequency for VFO B is not sent either.
                      RefusedCase{"RigctlTransmitFrequencyAndMode", false, "K 7074000 LSB 0\n"},
                      RefusedCase{"FlrigVfo", true, post("rig.set_AB", "B")},
                      RefusedCase{"FlrigMode", true, post("rig.set_mode", "LSB")},
                      RefusedCase{"FlrigOtherVfosMode", true, post("rig.set_modeB", "LSB")}),
    testing::CaseName());

// The transmit VFO's mode, set by "X" before the key, is read back while keyed without going
// over to VFO B; the owner's own switch goes through, and once the owner lets go, another's
// switch does too.
TEST_F(KeyedOwner, ReadsComeFromWhatIsKnownAndTheOwnerMaySwitch) {
  Peer other(rigctl_listener.name());
  ASSERT_EQ(ask(other, "X CW 0\n", "\n"), "RPRT 0\n");
  ASSERT_EQ(radio.mode_b, '3');
  ASSERT_EQ(ask(owner, "T 1\n", "\n"), "RPRT 0\n");
  const std::size_t keyed_at = serial.line->heard.size();
  EXPECT_TRUE(ask(other, "x\n", "\n").starts_with("CW\n"));
  EXPECT_EQ(ask(other, "f\n", "\n"), "14250000\n");
  EXPECT_EQ(switches_heard(keyed_at), std::vector<std::string>{});

  EXPECT_EQ(ask(owner, "M LSB 0\n", "\n"), "RPRT 0\n");
  EXPECT_EQ(switches_heard(keyed_at), std::vector<std::string>{"MD1;"});
  ASSERT_EQ(ask(owner, "T 0\n", "\n"), "RPRT 0\n");
  EXPECT_EQ(ask(other, "V VFOB\n", "\n"), "RPRT 0\n");
  EXPECT_EQ(radio.function, '1');
}

}  // namespace
}  // namespace tq27
