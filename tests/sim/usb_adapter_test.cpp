#include "usb_adapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"

namespace tq27sim {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

const TimePoint plugged_in = TimePoint{} + std::chrono::seconds(100);

// `count` bytes off the line, the first at `first`, then one every `apart`.
struct Burst {
  microseconds first;
  int count;
  microseconds apart;
};

// A packet as the host sees it: when it came (from plugging in) and how many bytes.
struct Packet {
  microseconds at;
  std::size_t bytes;
  bool operator==(const Packet&) const = default;
};

void PrintTo(const Packet& p, std::ostream* os) { *os << p.bytes << " B at " << p.at.count() << " us"; }

struct AdapterCase {
  const char* name;
  milliseconds timer;
  std::vector<Burst> bursts;
  std::vector<Packet> packets;
};

void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.name; }

class AdapterPackets : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterPackets, ReachTheHostAtTheTimerOrWhenFull) {
  UsbAdapter adapter(GetParam().timer, plugged_in);
  std::string line;
  char next = 'a';
  for (const Burst& burst : GetParam().bursts) {
    for (int i = 0; i < burst.count; ++i) {
      line += next;
      adapter.receive(next, plugged_in + burst.first + burst.apart * i);
      next = next == 'z' ? 'a' : static_cast<char>(next + 1);
    }
  }
  std::vector<Packet> packets;
  std::string host;
  while (const auto at = adapter.next_packet()) {
    const std::string bytes = adapter.take_delivered(*at);
    ASSERT_FALSE(bytes.empty());
    packets.push_back({std::chrono::duration_cast<microseconds>(*at - plugged_in), bytes.size()});
    host += bytes;
  }
  EXPECT_EQ(packets, GetParam().packets);
  EXPECT_EQ(host, line);  // nothing lost, nothing reordered
  EXPECT_TRUE(adapter.empty());
}

constexpr microseconds ch{2290};  // one character at 4800 baud 8N2
constexpr microseconds at_once{0};

INSTANTIATE_TEST_SUITE_P(
    Table, AdapterPackets,
    ::testing::Values(
        AdapterCase{"OneByteWaitsForTheTick", milliseconds(16), {{microseconds(3000), 1, ch}},
                    {{microseconds(16000), 1}}},
        AdapterCase{"AByteAtTheTickGoesWithIt", milliseconds(16), {{microseconds(16000), 1, ch}},
                    {{microseconds(16000), 1}}},
        AdapterCase{"TheTimerTicksOnThroughSilence", milliseconds(16),
                    {{microseconds(100500), 1, ch}}, {{microseconds(112000), 1}}},
        // An ID answer's six characters, 2.29 ms apart, from 5 ms to 16.45 ms.
        AdapterCase{"AnAnswerIsCutAtATick", milliseconds(16), {{microseconds(5000), 6, ch}},
                    {{microseconds(16000), 5}, {microseconds(32000), 1}}},
        // The status answer, 38 characters from 10 ms to 94.73 ms.
        AdapterCase{"AStatusAnswerInSixPackets", milliseconds(16), {{microseconds(10000), 38, ch}},
                    {{microseconds(16000), 3},
                     {microseconds(32000), 7},
                     {microseconds(48000), 7},
                     {microseconds(64000), 7},
                     {microseconds(80000), 7},
                     {microseconds(96000), 7}}},
        // 62 bytes fill a packet, which goes at once and starts the timer again.
        AdapterCase{"AFullBufferGoesAtOnce", milliseconds(16), {{microseconds(3000), 100, at_once}},
                    {{microseconds(3000), 62}, {microseconds(19000), 38}}},
        // Faster than this line can go, to show each full packet starting the timer again.
        AdapterCase{"FullPacketsRestartTheTimer", milliseconds(16),
                    {{microseconds(0), 130, microseconds(100)}},
                    {{microseconds(6100), 62}, {microseconds(12300), 62}, {microseconds(28300), 6}}},
        AdapterCase{"LowLatencyOneMillisecond", milliseconds(1), {{microseconds(500), 3, ch}},
                    {{microseconds(1000), 1}, {microseconds(3000), 1}, {microseconds(6000), 1}}},
        AdapterCase{"TwoAnswersInOnePacket", milliseconds(16),
                    {{microseconds(1000), 2, ch}, {microseconds(9000), 2, ch}},
                    {{microseconds(16000), 4}}}),
    tq27::testing::CaseName());

TEST(UsbAdapter, HoldsNothingUntilItsPacketIsDue) {
  UsbAdapter adapter(milliseconds(16), plugged_in);
  EXPECT_FALSE(adapter.next_packet());
  adapter.receive('I', plugged_in + milliseconds(2));
  adapter.receive('D', plugged_in + milliseconds(4));
  EXPECT_EQ(adapter.take_delivered(plugged_in + microseconds(15999)), "");
  EXPECT_EQ(adapter.next_packet(), plugged_in + milliseconds(16));
  EXPECT_EQ(adapter.take_delivered(plugged_in + milliseconds(40)), "ID");
  EXPECT_EQ(adapter.take_delivered(plugged_in + milliseconds(80)), "");
  // The tick at 16 ms started the next period: a byte at 40 ms goes at 48 ms.
  adapter.receive('x', plugged_in + milliseconds(40));
  EXPECT_EQ(adapter.next_packet(), plugged_in + milliseconds(48));
}

}  // namespace
}  // namespace tq27sim
