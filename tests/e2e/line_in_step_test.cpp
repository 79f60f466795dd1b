// tq27 --rigctld keeps its picture of the line the line's: on a radio whose answers come late
// at random, every read after a set tells that set or the time-out, never an earlier answer;
// and a client that writes sets far faster than 4800 baud carries them, just before the memory
// read-out, waits its turn on the line, so the read-out's queries never sit behind a queue of
// them and every channel is read whole.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/served_radio.h"
#include "support/case_names.h"
#include "support/waiting_peer.h"

namespace tq27::e2e {
namespace {

// The simulator's answers start 5 to 455 ms after their query, at random: some come past the
// exchange's wait, and the one after them is queued behind them.
class JitteryRadio : public ServedRadio {
 protected:
  void SetUp() override {
    port = free_local_port();
    start(sim, " --rigctld=127.0.0.1:" + std::to_string(port));
  }
  Simulator sim{{"--latency", "5", "--jitter", "450"}};
  int port = 0;
};

// A client sets and reads back at the main menu, 40 times, each request written when the one
// before has its answer.
TEST_F(JitteryRadio, EveryReadAfterASetTellsThatSetOrTheTimeOut) {
  // Its patience is far beyond the server's time-out (900 ms), for a loaded machine.
  testing::WaitingPeer client(port);
  ASSERT_TRUE(client.connected());
  std::vector<std::string> out_of_step;
  int told = 0;
  for (int round = 1; round <= 40; ++round) {
    const std::string hz = std::to_string(14'000'000 + round * 100);
    const auto set = client.ask("F " + hz + "\n");
    ASSERT_TRUE(set.has_value()) << round;
    if (*set != "RPRT 0") continue;
    const auto read = client.ask("f\n");
    ASSERT_TRUE(read.has_value()) << round;
    if (*read == hz) {
      ++told;
    } else if (*read != "RPRT -5") {
      out_of_step.push_back(hz + " read as " + *read);
    }
  }
  EXPECT_EQ(out_of_step, std::vector<std::string>{});
  EXPECT_GT(told, 20);
}

// A burst of sets written at once.
struct Burst {
  const char* name;
  int sets;
};

class SetsBeforeTheReadOut : public ServedRadio, public ::testing::WithParamInterface<Burst> {
 protected:
  void SetUp() override {
    port = free_local_port();
    start(sim, " --rigctld=127.0.0.1:" + std::to_string(port));
  }
  void TearDown() override {
    client.reset();
    ServedRadio::TearDown();
  }

  // The radio's channels are written here when it stops.
  TempDir dump_folder;
  Simulator sim{{"--dump", dump_folder.file("radio.dump")}};
  int port = 0;
  std::optional<testing::WaitingPeer> client;
};

// 100 sets are 3.4 s of line time, 600 are 21 s; both written at once, then Alt M and Alt S.
TEST_P(SetsBeforeTheReadOut, LoseNoChannel) {
  std::string sets;
  for (int i = 0; i < GetParam().sets; ++i) sets += "F " + std::to_string(14'000'000 + i * 10) + "\n";
  client.emplace(port);
  ASSERT_TRUE(client->connected());
  ASSERT_TRUE(client->send(sets));
  ASSERT_TRUE(sim.wait_received("FA00014000000;\r"));
  ASSERT_TRUE(read_out_and_save(*session));
  ASSERT_TRUE(session->wait_for("ALT D for Display", 60s));  // the save is done by then
  const std::string saved = read_file(session->workdir() + "/PVN440.MEM");
  EXPECT_EQ(saved.find("\"\""), std::string::npos) << saved;
  ASSERT_TRUE(end_program_at_menu(*session));
  ASSERT_EQ(sim.stop(), 0);
  EXPECT_EQ(saved, read_file(dump_folder.file("radio.dump")))
      << "the read-out did not take every channel whole";
}

INSTANTIATE_TEST_SUITE_P(Bursts, SetsBeforeTheReadOut,
                         ::testing::Values(Burst{"100Sets", 100}, Burst{"600Sets", 600}),
                         tq27::testing::CaseName());

}  // namespace
}  // namespace tq27::e2e
