// tq27 --rigctld: a client that writes sets far faster than 4800 baud carries them, just
// before the memory read-out. Each set waits its turn on the line, so the read-out's queries
// never sit behind a queue of them and every channel is read whole.

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"
#include "e2e/served_radio.h"

namespace tq27::e2e {
namespace {

class SetsBeforeTheReadOut : public ServedRadio, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    port = free_local_port();
    start(sim, " --rigctld=127.0.0.1:" + std::to_string(port));
  }
  void TearDown() override {
    if (client >= 0) ::close(client);
    ServedRadio::TearDown();
  }

  // The radio's channels are written here when it stops.
  TempDir dump_folder;
  Simulator sim{{"--dump", dump_folder.file("radio.dump")}};
  int port = 0;
  int client = -1;
};

// 100 sets are 3.4 s of line time, 600 are 21 s; both written at once, then Alt M and Alt S.
TEST_P(SetsBeforeTheReadOut, LoseNoChannel) {
  std::string sets;
  for (int i = 0; i < GetParam(); ++i) sets += "F " + std::to_string(14'000'000 + i * 10) + "\n";
  client = connect_local(port);
  ASSERT_GE(client, 0);
  ASSERT_EQ(::send(client, sets.data(), sets.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(sets.size()));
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

INSTANTIATE_TEST_SUITE_P(Bursts, SetsBeforeTheReadOut, ::testing::Values(100, 600),
                         [](const auto& burst) { return std::to_string(burst.param) + "Sets"; });

}  // namespace
}  // namespace tq27::e2e
