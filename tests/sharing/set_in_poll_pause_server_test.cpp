// A rigctl client's set at the status display, through the server on a real loopback socket,
// with the line's pauses served by the server as the program's are and a fake 4800-baud line
// in fake time: the set goes out inside the poll's pause and is answered there, and the read
// after it is answered from the radio, not from the poll asked before the set.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fake_server_clock.h"
#include "served_line.h"
#include "link/radio_line.h"
#include "sharing/rigctl_handler.h"
#include "sharing/sharing_server.h"
#include "support/fake_serial_port.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;

class SetInPollPauseServer : public ::testing::Test {
 protected:
  void SetUp() override {
    serial.line->byte_time = character_time;
    serial.line->respond = [this](const std::string& text) -> std::string {
      if (text.starts_with("FA") && text.size() == 14) status.hz = std::stoll(text.substr(2, 11));
      return text == "IF;" ? if_answer(status) : std::string();
    };
    line.emplace(serial.hooks(), &pauses);
    line->choose_port("COM1");
    line->hold();
    handler.emplace(*line);
    server.emplace(*line, fake_server_clock(serial.clock));
    server->add_listener(listener, *handler);
    server->start();
    pauses.server = &*server;
  }

  // A client connected and taken in, its requests written but not yet read by the server.
  void client_writes(const std::string& requests) {
    sockaddr_in address = loopback_address(listener.name());
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (int i = 0; i < 5000 && server->clients() == 0; ++i) {
      wait_for_server(1);
      server->serve_ready();
    }
    ASSERT_EQ(server->clients(), 1u);
    ASSERT_EQ(::send(client, requests.data(), requests.size(), 0),
              static_cast<ssize_t>(requests.size()));
    // Ready for the server's next look, which is the poll's pause.
    wait_for_server(5000);
  }
  void wait_for_server(int most_ms) {
    pollfd wake{server->wake_fd(), POLLIN, 0};
    ::poll(&wake, 1, most_ms);
  }
  std::string received() {
    char buffer[256];
    for (;;) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got <= 0) return answers;
      answers.append(buffer, static_cast<std::size_t>(got));
    }
  }
  RadioAnswer poll(RadioExchange& link) { return poll_status(link); }
  void TearDown() override {
    if (client >= 0) ::close(client);
  }

  testing::FakeSerial serial;
  StatusFields status;
  ServerPauses pauses;
  TcpListener listener{ListenAddress{"127.0.0.1", 0}};
  std::optional<RadioLine> line;
  std::optional<RigctlHandler> handler;
  std::optional<SharingServer> server;
  int client = -1;
  std::string answers;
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

}  // namespace
}  // namespace tq27
