// A rigctl client's set at the status display, through the server on a real loopback socket,
// with the line's pauses served by the program's own RadioSharing and a fake 4800-baud line
// in fake time: the set goes out inside the poll's pause and is answered there, and the read
// after it is answered from the radio, not from the poll asked before the set.

#include <poll.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "served_hooks.h"
#include "served_line.h"
#include "link/radio_line.h"
#include "sharing/radio_sharing.h"
#include "support/fake_serial_port.h"
#include "support/fake_terminal.h"
#include "support/following_radio.h"
#include "support/peer.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;

class SetInPollPauseServer : public ::testing::Test {
 protected:
  void SetUp() override {
    serial.line->byte_time = character_time;
    serial.line->respond = [this](const std::string& text) {
      return testing::following_answer(status, text);
    };
    line.emplace(serial.hooks(), &sharing);
    line->choose_port("COM1");
    // As the program starts serving once the radio is known: the line held, the pauses served.
    sharing.start(*line, console, RadioModel::ts440s);
    server = sharing.server();
  }

  // A client connected and taken in, its requests written but not yet read by the server.
  void client_writes(const std::string& requests) {
    client.emplace(listener.name());
    ASSERT_TRUE(client->connected);
    for (int i = 0; i < 5000 && server->clients() == 0; ++i) {
      wait_for_server(1);
      server->serve_ready();
    }
    ASSERT_EQ(server->clients(), 1u);
    ASSERT_EQ(client->send(requests), requests.size());
    // Ready for the server's next look, which is the poll's pause.
    wait_for_server(5000);
  }
  void wait_for_server(int most_ms) {
    pollfd wake{server->wake_fd(), POLLIN, 0};
    ::poll(&wake, 1, most_ms);
  }
  std::string received() { return client->received(); }
  RadioAnswer poll(RadioExchange& link) { return poll_status(link); }

  testing::FakeSerial serial;
  StatusFields status;
  testing::FakeTerminal terminal;
  Console console{terminal};
  TcpListener listener{ListenAddress{"127.0.0.1", 0}};
  EventLoop loop{testing::fake_loop_waiter(serial.clock)};
  RadioSharing sharing{{{listener, SharedProtocol::rigctld}}, loop};
  std::optional<RadioLine> line;
  SharingServer* server = nullptr;
  std::optional<testing::Peer> client;
};

TEST_F(SetInPollPauseServer, TheSetIsAnsweredInThePauseAndTheReadAfterItAsksTheRadio) {
  RadioLine::Use use = line->open(2);
  poll(use.link());  // the VFO is known
  client_writes("F 14074000\nf\n");
  const std::string before = if_answer(status);
  EXPECT_EQ(poll(use.link()), before);  // the screen's answer is the one it asked for
  // The set went out inside the pause and was answered there; the read waits for the line.
  EXPECT_EQ(serial.line->heard, (std::vector<std::string>{"IF;", "IF;", "FA00014074000;"}));
  EXPECT_EQ(received(), "RPRT 0\n");
  EXPECT_EQ(server->requests_waiting(), 1u);

  // The next boundary asks the radio, which tells the new frequency, before the screen's poll.
  poll(use.link());
  for (int i = 0; i < 100 && received().size() < 16; ++i) wait_for_server(10);
  EXPECT_EQ(received(), "RPRT 0\n14074000\n");
  EXPECT_EQ(serial.line->heard,
            (std::vector<std::string>{"IF;", "IF;", "FA00014074000;", "IF;", "IF;"}));
}

// A set planned when it was read, from the poll that showed VFO A, waits behind another
// client's "V VFOB"; the boundary sends that one, and the plan no longer holds: in the poll's
// pause the set goes out as planned again, to VFO B, the VFO the radio is on by then.
TEST_F(SetInPollPauseServer, ASetPlannedBeforeALineWentOutIsPlannedAgain) {
  RadioLine::Use use = line->open(2);
  poll(use.link());  // VFO A is known
  testing::Peer first(listener.name());
  testing::Peer second(listener.name());
  const auto taken_in = [this](testing::Peer& peer, const std::string& request,
                               std::size_t waiting) {
    ASSERT_EQ(peer.send(request), request.size());
    for (int i = 0; i < 5000 && server->requests_waiting() < waiting; ++i) {
      wait_for_server(1);
      server->serve_ready();
    }
    ASSERT_EQ(server->requests_waiting(), waiting);
  };
  taken_in(first, "V VFOB\n", 1);
  taken_in(second, "F 14074000\n", 2);
  EXPECT_EQ(serial.line->heard, std::vector<std::string>{"IF;"});

  poll(use.link());
  EXPECT_EQ(serial.line->heard,
            (std::vector<std::string>{"IF;", "FN1;", "IF;", "FB00014074000;"}));
  for (int i = 0; i < 100 && (first.received().empty() || second.received().empty()); ++i) {
    wait_for_server(10);
    server->serve_ready();
  }
  EXPECT_EQ(first.received(), "RPRT 0\n");
  EXPECT_EQ(second.received(), "RPRT 0\n");
}

}  // namespace
}  // namespace tq27
