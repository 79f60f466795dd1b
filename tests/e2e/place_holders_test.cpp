// Connections that only hold a place (idle, or trickling a request a byte at a time), a
// thousand of them under `ulimit -n 1024`, never shut a real client of either protocol out of
// the real tq27.

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/served_radio.h"
#include "support/peer.h"

namespace tq27::e2e {
namespace {

class PlaceHolders : public ServedRadio {
 protected:
  void SetUp() override {
    // This test's own end of every connection needs a descriptor.
    rlimit descriptors{};
    ::getrlimit(RLIMIT_NOFILE, &descriptors);
    if (descriptors.rlim_max != RLIM_INFINITY && descriptors.rlim_max < 1200) {
      GTEST_FAIL() << "this test needs 1200 descriptors; the hard limit is "
                   << descriptors.rlim_max;
    }
    descriptors.rlim_cur = descriptors.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &descriptors);
    rigctld_port = free_local_port();
    flrig_port = free_local_port();
    const std::string program = program_command() + " --rigctld=" +
                                std::to_string(rigctld_port) + " --flrig=" +
                                std::to_string(flrig_port);
    session.emplace("sh -c " + shell_quote("ulimit -n 1024 && exec " + program),
                    program_options(sim));
    ASSERT_TRUE(start_program_at_menu(*session));
  }
  void TearDown() override {
    holders.clear();
    ServedRadio::TearDown();
  }

  Simulator sim;
  int rigctld_port = 0;
  int flrig_port = 0;
  std::vector<std::unique_ptr<testing::Peer>> holders;
};

TEST_F(PlaceHolders, AThousandTricklingConnectionsShutOutNoRealClient) {
  const std::string flrig_head = "POST /RPC2 HTTP/1.1\r\nContent-Length: 500\r\n\r\n<method";
  const std::string rigctld_line = "F 14074000";
  for (int i = 0; i < 1010; ++i) {
    holders.push_back(std::make_unique<testing::Peer>(
        testing::loopback_name(i % 2 == 0 ? rigctld_port : flrig_port)));
    ASSERT_TRUE(holders.back()->wait_connected(std::chrono::steady_clock::now() + default_deadline))
        << i;
  }
  for (std::size_t byte = 0; byte < 3; ++byte) {
    for (std::size_t i = 0; i < holders.size(); ++i) {
      const std::string& text = i % 2 == 0 ? rigctld_line : flrig_head;
      holders[i]->send(text.substr(byte, 1));
    }
    // A real client of each protocol meanwhile.
    EXPECT_EQ(joined_lines(run_capture("timeout 20 rigctl -m 2 -r 127.0.0.1:" +
                                       std::to_string(rigctld_port) + " f 2>&1")),
              "14250000")
        << byte;
    EXPECT_EQ(joined_lines(run_capture("timeout 20 rigctl -m 4 -r 127.0.0.1:" +
                                       std::to_string(flrig_port) +
                                       " -C cache_timeout=0 f 2>&1")),
              "14250000")
        << byte;
  }
}

}  // namespace
}  // namespace tq27::e2e
