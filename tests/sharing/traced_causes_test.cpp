// Whom the line's trace puts each byte down to, with the server on real loopback sockets and
// the line on a fake 4800-baud port in fake time: a client's own exchange and the set it has
// sent inside the poll's pause are that client's, by protocol and address; the status
// display's poll is the screen's, the server's refresh of what clients read its own, and the
// "RX;" sent when a keyed client goes is that client's.

#include <poll.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "served_hooks.h"
#include "served_line.h"
#include "flrig_post.h"
#include "link/line_trace.h"
#include "link/radio_line.h"
#include "sharing/flrig_handler.h"
#include "sharing/rigctl_handler.h"
#include "sharing/served_pauses.h"
#include "sharing/sharing_server.h"
#include "support/fake_serial_port.h"
#include "support/following_radio.h"
#include "support/peer.h"
#include "support/process.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;

// A client's connection, and its name in the trace.
struct Client {
  testing::Peer& peer;
  std::string who;
};

class TracedCauses : public ::testing::Test {
 protected:
  void SetUp() override {
    serial.line->byte_time = character_time;
    serial.line->respond = [this](const std::string& text) {
      return testing::following_answer(status, text);
    };
    trace = LineTrace::open(path);
    LinkHooks hooks = serial.hooks();
    hooks.trace = trace.get();
    line.emplace(hooks, &pauses);
    line->choose_port("COM1");
    line->hold();
    rigctl.emplace(*line);
    flrig.emplace(*line);
    server.emplace(*line, loop);
    server->add_listener(rigctl_listener, *rigctl, "rigctld");
    server->add_listener(flrig_listener, *flrig, "flrig");
    server->start();
    pauses.serve_with(&*server);
  }
  void TearDown() override {
    // The line is let go after the server has gone: its last pauses are its own sleep.
    pauses.serve_with(nullptr);
    peers.clear();
  }

  // A client of `listener` connected and taken in.
  Client connect_to(const TcpListener& listener, const char* protocol) {
    testing::Peer& peer = peers.emplace_back(listener.name());
    EXPECT_TRUE(peer.wait_connected(std::chrono::steady_clock::now() + 5s));
    const Client client{peer, std::string(protocol) + " " + peer.own_name()};
    const std::size_t before = server->clients();
    for (int i = 0; i < 5000 && server->clients() == before; ++i) {
      wait_for_server(1);
      server->serve_ready();
    }
    EXPECT_EQ(server->clients(), before + 1);
    return client;
  }
  void write(const Client& client, const std::string& requests) {
    ASSERT_EQ(client.peer.send(requests), requests.size());
    wait_for_server(5000);
  }
  void wait_for_server(int most_ms) {
    pollfd wake{server->wake_fd(), POLLIN, 0};
    ::poll(&wake, 1, most_ms);
  }
  // Serves with the line free (a key wait) until the trace has `line` (without its time).
  bool serve_until_traced(const std::string& text) {
    for (int i = 0; i < 5000; ++i) {
      server->serve_with_line_free();
      const std::vector<std::string> lines = traced();
      if (std::find(lines.begin(), lines.end(), text) != lines.end()) return true;
      wait_for_server(1);
    }
    return false;
  }
  void poll(RadioExchange& link) { poll_status(link); }
  // The trace's lines from the nth on, each without its time and without how an answer was
  // read: "screen sent "IF;\r"".
  std::vector<std::string> traced(std::size_t from = 0) const {
    std::vector<std::string> out;
    std::istringstream in(testing::read_file(path));
    for (std::string text; std::getline(in, text);) {
      text = text.substr(25);
      out.push_back(text.substr(0, text.rfind('"') + 1));
    }
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(from, out.size())));
    return out;
  }
  std::string status_text() const { return quoted_bytes(if_answer(status)); }

  testing::TempDir dir{"tq27-trace"};
  std::string path = dir.file("line.trace");
  std::unique_ptr<LineTrace> trace;
  testing::FakeSerial serial;
  StatusFields status;
  ServedPauses pauses;
  TcpListener rigctl_listener{ListenAddress{"127.0.0.1", 0}};
  TcpListener flrig_listener{ListenAddress{"127.0.0.1", 0}};
  std::optional<RadioLine> line;
  std::optional<RigctlHandler> rigctl;
  std::optional<FlrigHandler> flrig;
  EventLoop loop{testing::fake_loop_waiter(serial.clock)};
  std::optional<SharingServer> server;
  std::deque<testing::Peer> peers;
};

TEST_F(TracedCauses, AClientsSetInThePollsPauseIsItsOwnAndThePollTheScreens) {
  RadioLine::Use use = line->open(2);
  poll(use.link());  // the VFO is known
  const Client client = connect_to(rigctl_listener, "rigctld");
  write(client, "F 14074000\n");
  const std::string before = status_text();
  poll(use.link());
  EXPECT_EQ(traced(), (std::vector<std::string>{
                          R"(screen sent "IF;\r")",
                          "screen received " + before,
                          R"(screen sent "IF;\r")",
                          // The screen's answer was whole before the set went out beside it.
                          "screen received " + before,
                          client.who + R"( sent "FA00014074000;\r")",
                      }));
}

TEST_F(TracedCauses, EachProtocolsClientsSetsAreTheirs) {
  RadioLine::Use use = line->open(2);
  const Client hamlib = connect_to(rigctl_listener, "rigctld");
  const Client fldigi = connect_to(flrig_listener, "flrig");
  write(hamlib, "F 7074000\n");
  poll(use.link());
  write(fldigi, post("rig.set_vfoA", "<double>10136000</double>"));
  poll(use.link());
  const std::vector<std::string> lines = traced();
  const auto sent_by = [&lines](const std::string& who) {
    std::vector<std::string> out;
    for (const std::string& text : lines) {
      if (text.starts_with(who + " sent ")) out.push_back(text.substr(who.size() + 1));
    }
    return out;
  };
  EXPECT_EQ(sent_by(hamlib.who), (std::vector<std::string>{R"(sent "FA00007074000;\r")"}))
      << ::testing::PrintToString(lines);
  EXPECT_EQ(sent_by(fldigi.who), (std::vector<std::string>{R"(sent "FA00010136000;\r")"}))
      << ::testing::PrintToString(lines);
  EXPECT_EQ(sent_by("screen"), (std::vector<std::string>{R"(sent "IF;\r")", R"(sent "IF;\r")"}))
      << ::testing::PrintToString(lines);
  // Each answer is put down to whoever asked for it.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].find(" received ") == std::string::npos) continue;
    const std::string asker = lines[i - 1].substr(0, lines[i - 1].find(" sent "));
    EXPECT_TRUE(lines[i].starts_with(asker + " received ")) << lines[i - 1] << "\n" << lines[i];
  }
}

TEST_F(TracedCauses, TheRefreshOfWhatClientsReadIsTheServersOwn) {
  const Client client = connect_to(rigctl_listener, "rigctld");
  write(client, "f\n");
  ASSERT_TRUE(serve_until_traced(client.who + R"( sent "IF;\r")"));
  const std::size_t after_read = traced().size();
  // The answer the client read ages; the key wait asks again what it read.
  serial.clock.now += 300ms;
  for (int i = 0; i < 50 && traced().size() == after_read; ++i) server->serve_with_line_free();
  EXPECT_EQ(traced(0).front(), client.who + R"( sent "IF;\r")");
  EXPECT_EQ(traced(after_read), (std::vector<std::string>{R"(refresh sent "IF;\r")",
                                                          "refresh received " + status_text()}));
}

TEST_F(TracedCauses, TheReceiveSentWhenAKeyedClientGoesIsThatClients) {
  const Client keyer = connect_to(rigctl_listener, "rigctld");
  const Client other = connect_to(rigctl_listener, "rigctld");
  write(keyer, "T 1\n");
  ASSERT_TRUE(serve_until_traced(keyer.who + R"( sent "TX;\r")"));
  write(other, "t\n");  // another client's read changes nothing
  keyer.peer.end_sending();
  EXPECT_TRUE(serve_until_traced(keyer.who + R"( sent "RX;\r")"))
      << ::testing::PrintToString(traced());
  EXPECT_NE(keyer.who, other.who);
}

}  // namespace
}  // namespace tq27
