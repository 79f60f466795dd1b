// The network server on real loopback sockets, with the radio's line on a fake serial port:
// many clients at once, each answered in order; a client that misbehaves or goes loses nothing
// for the others; a request that cannot reach the radio in time gets its time-out answer.

#include "sharing/rig_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/radio_line.h"
#include "sharing/rigctl_handler.h"
#include "support/fake_serial_port.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;

const std::string status_answer = if_answer({});

// One client's end of a connection, non-blocking.
class Peer {
 public:
  explicit Peer(const std::string& address_text) {
    const std::size_t colon = address_text.rfind(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(address_text.substr(colon + 1))));
    ::inet_pton(AF_INET, address_text.substr(0, colon).c_str(), &address.sin_addr);
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~Peer() { close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void send(const std::string& bytes) {
    ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // What has come so far; sets `ended` when the server closed the connection.
  const std::string& received() {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got > 0) {
        received_.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got == 0) ended = true;
      return received_;
    }
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool ended = false;

 private:
  int fd_ = -1;
  std::string received_;
};

class RigServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    serial.line->keep_events = false;
    serial.line->respond = [this](const std::string& text) -> std::string {
      if (silent) return {};
      if (text == "IF;") return status_answer;
      return {};
    };
    line.emplace(serial.hooks());
    line->choose_port("COM1");
    line->hold();
    handler.use_line(&*line);
    server.emplace(listener, *line, handler);
    server->start();
  }

  // Serves, with the line free, until `done` or two seconds have passed.
  bool serve_until(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < until) {
      server->serve_with_line_free();
      if (done()) return true;
      ::usleep(1000);
    }
    return false;
  }

  testing::FakeSerial serial;
  bool silent = false;
  TcpListener listener{ListenAddress{"127.0.0.1", 0}};
  std::optional<RadioLine> line;
  RigctlHandler handler;
  std::optional<RigServer> server;
};

TEST_F(RigServerTest, EightClientsAtOnceEachGetTheirOwnAnswersInOrder) {
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < 8; ++i) peers.push_back(std::make_unique<Peer>(listener.name()));
  for (auto& peer : peers) peer->send("f\nm\nv\n");
  EXPECT_TRUE(serve_until([&] {
    for (auto& peer : peers) {
      if (peer->received() != "14250000\nUSB\n2200\nVFOA\n") return false;
    }
    return true;
  }));
  EXPECT_EQ(server->clients(), 8u);
}

TEST_F(RigServerTest, ALineOverFourKibClosesThatClientAndNoOther) {
  Peer flooding(listener.name());
  Peer polite(listener.name());
  flooding.send(std::string(longest_request_line + 10, 'f'));
  polite.send("f\n");
  EXPECT_TRUE(serve_until([&] {
    flooding.received();
    return flooding.ended && polite.received() == "14250000\n";
  }));
  EXPECT_EQ(server->clients(), 1u);
}

TEST_F(RigServerTest, AClientGoneMidCommandLosesNothingForTheOthers) {
  Peer leaving(listener.name());
  Peer staying(listener.name());
  leaving.send("F 7074000\n");
  // Both requests are read, then one client goes before the line is free.
  const auto until = std::chrono::steady_clock::now() + 1s;
  while (line->work_waiting() == false && std::chrono::steady_clock::now() < until) {
    server->serve_ready();
  }
  leaving.close();
  staying.send("f\n");
  EXPECT_TRUE(serve_until([&] { return staying.received() == "14250000\n"; }));
  EXPECT_TRUE(serve_until([&] { return server->clients() == 1; }));
}

TEST_F(RigServerTest, ARequestThatWaitsTooLongForTheLineGetsTheTimeOut) {
  Peer peer(listener.name());
  peer.send("f\n+f\n");
  // The line never comes free (a long exchange of a screen): only the pauses serve.
  const auto start = std::chrono::steady_clock::now();
  while (peer.received().find("RPRT -5\n") == std::string::npos &&
         std::chrono::steady_clock::now() - start < 3s) {
    server->pause(std::chrono::microseconds(50000), {});
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(peer.received().substr(0, 8), "RPRT -5\n");
  EXPECT_LT(waited, 1500ms);
  EXPECT_GE(waited, line_wait_limit);
}

TEST_F(RigServerTest, ARadioThatDoesNotAnswerIsTheTimeOutAndTheNextRequestGoesOn) {
  silent = true;
  Peer peer(listener.name());
  peer.send("f\n\\chk_vfo\n");
  EXPECT_TRUE(serve_until([&] { return peer.received() == "RPRT -5\n0\n"; }))
      << peer.received();
}

TEST_F(RigServerTest, AClientThatKeyedAndWentIsPutBackToReceive) {
  serial.line->keep_events = true;
  {
    Peer peer(listener.name());
    peer.send("T 1\n");
    EXPECT_TRUE(serve_until([&] { return peer.received() == "RPRT 0\n"; }));
    EXPECT_TRUE(line->transmitting());
  }
  EXPECT_TRUE(serve_until([&] { return !line->transmitting(); }));
  const std::vector<std::string> lines = serial.line->events_of({"line"});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "line TX;");
  EXPECT_EQ(lines.back(), "line RX;");
}

// Serves without the line until the peer's request is queued on it.
void serve_until_queued(RigServer& server, const RadioLine& line) {
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (!line.work_waiting() && std::chrono::steady_clock::now() < until) server.serve_ready();
}

TEST_F(RigServerTest, TheNextTimeOutIsTheOldestWaitingRequestsLimit) {
  EXPECT_EQ(server->next_time_out(), std::nullopt);
  Peer peer(listener.name());
  peer.send("F 7074000\n");
  serve_until_queued(*server, *line);
  ASSERT_TRUE(line->work_waiting());
  const auto due = server->next_time_out();
  ASSERT_TRUE(due.has_value());
  EXPECT_GT(*due, 0ms);
  EXPECT_LE(*due, line_wait_limit);
  // Carried out: nothing waits any more.
  EXPECT_TRUE(serve_until([&] { return peer.received() == "RPRT 0\n"; }));
  EXPECT_EQ(server->next_time_out(), std::nullopt);
}

TEST_F(RigServerTest, TurningAwayAnswersTheWaitingRequestClosesEveryoneAndEveryNewcomer) {
  Peer waiting(listener.name());
  Peer idle(listener.name());
  waiting.send("F 7074000\n");
  serve_until_queued(*server, *line);
  ASSERT_TRUE(line->work_waiting());
  ASSERT_EQ(server->clients(), 2u);
  line->let_go();  // the radio is gone: the queued set never runs
  server->turn_away();
  EXPECT_EQ(server->clients(), 0u);
  waiting.received();
  idle.received();
  EXPECT_TRUE(waiting.ended);
  EXPECT_EQ(waiting.received(), "RPRT -5\n");
  EXPECT_TRUE(idle.ended);
  EXPECT_EQ(idle.received(), "");

  Peer newcomer(listener.name());
  newcomer.send("f\n");
  EXPECT_TRUE(serve_until([&] {
    newcomer.received();
    return newcomer.ended;
  }));
  EXPECT_EQ(newcomer.received(), "");
  EXPECT_EQ(server->clients(), 0u);
}

TEST_F(RigServerTest, QuitAnswersAndCloses) {
  Peer peer(listener.name());
  peer.send("q\n");
  EXPECT_TRUE(serve_until([&] {
    peer.received();
    return peer.ended;
  }));
  EXPECT_EQ(peer.received(), "RPRT 0\n");
}

}  // namespace
}  // namespace tq27
