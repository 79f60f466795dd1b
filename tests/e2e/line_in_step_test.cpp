// tq27 --rigctld keeps its picture of the line the line's: on a radio whose answers come late
// at random, every read after a set tells that set or the time-out, never an earlier answer;
// and a client that writes sets far faster than 4800 baud carries them, just before the memory
// read-out, waits its turn on the line, so the read-out's queries never sit behind a queue of
// them and every channel is read whole.

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/served_radio.h"

namespace tq27::e2e {
namespace {

// One client's lines, each request written when the one before has its answer.
class LineClient {
 public:
  explicit LineClient(int port) : fd_(connect_local(port)) {
    // Far beyond the server's time-out (900 ms), for a loaded machine.
    timeval limit{10, 0};
    if (fd_ >= 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~LineClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  LineClient(const LineClient&) = delete;
  LineClient& operator=(const LineClient&) = delete;
  bool connected() const { return fd_ >= 0; }
  // The answer's line without its end; nullopt when none came in time.
  std::optional<std::string> ask(const std::string& request) {
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) < 0) return std::nullopt;
    std::string line;
    char c = 0;
    while (receive_some(fd_, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return std::nullopt;
  }

 private:
  int fd_;
};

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

// A client sets and reads back at the main menu, 40 times.
TEST_F(JitteryRadio, EveryReadAfterASetTellsThatSetOrTheTimeOut) {
  LineClient client(port);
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
