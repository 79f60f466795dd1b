// The tests' clients of a server: a waiting peer's answer is whole or none, what came beyond it
// or before a deadline stays for the next look, a close is told from a silence, a request larger
// than the socket takes at once goes whole, and a port nobody listens on is no connection. A
// fault here would let an end-to-end test pass on an answer it never had.

#include "support/waiting_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "support/peer.h"

namespace tq27::testing {
namespace {

using namespace std::chrono_literals;

// The server's end, in the test's own hands: a listener on 127.0.0.1 (or at an abstract
// Unix-domain name) and the one connection it takes in.
class ServerEnd {
 public:
  ServerEnd() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(listener_, 4), 0);
    EXPECT_EQ(::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  explicit ServerEnd(const std::string& abstract_name)
      : listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, abstract_name.data(), abstract_name.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract_name.size());
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(listener_, 4), 0);
  }
  ~ServerEnd() {
    close_connection();
    ::close(listener_);
  }
  ServerEnd(const ServerEnd&) = delete;
  ServerEnd& operator=(const ServerEnd&) = delete;

  int port() const { return port_; }
  // Takes the client in; its address as the server sees it ("127.0.0.1:41234").
  std::string take_in() {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    connection_ = ::accept(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    EXPECT_GE(connection_, 0);
    if (address.sin_family != AF_INET) return {};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
  }
  void write(const std::string& bytes) const {
    ASSERT_EQ(::write(connection_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // Everything the client sends until it ends its side.
  std::string read_to_end() const {
    std::string bytes;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(connection_, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  void close_connection() {
    if (connection_ >= 0) ::close(connection_);
    connection_ = -1;
  }

 private:
  int listener_;
  int port_ = 0;
  int connection_ = -1;
};

TEST(WaitingPeer, AnAnswerIsWholeOrNoneAndWhatCameStaysForTheNextLook) {
  ServerEnd server;
  WaitingPeer client(server.port());
  ASSERT_TRUE(client.connected());
  EXPECT_EQ(client.own_name(), server.take_in());
  server.write("RP");
  EXPECT_EQ(client.line(0ms), std::nullopt);  // half an answer is none
  server.write("RT 0\nnext");
  EXPECT_EQ(client.line(), "RPRT 0");
  EXPECT_EQ(client.line(20ms), std::nullopt);
  server.write("\n<a>1</a></methodResponse>\r\n");
  EXPECT_EQ(client.line(), "next");
  EXPECT_EQ(client.through("</methodResponse>"), "<a>1</a></methodResponse>");
  EXPECT_EQ(client.line(), "\r");
}

TEST(WaitingPeer, AnAskIsTheNextLineAndNoneOnceTheServerHasGone) {
  ServerEnd server;
  WaitingPeer client(server.port());
  ASSERT_TRUE(client.connected());
  server.take_in();
  server.write("14250000\n");
  EXPECT_EQ(client.ask("f\n"), "14250000");
  server.close_connection();
  EXPECT_EQ(client.ask("f\n"), std::nullopt);
}

TEST(WaitingPeer, TellsTheServersCloseFromItsSilenceAndKeepsWhatCameBefore) {
  ServerEnd server;
  WaitingPeer client(server.port());
  ASSERT_TRUE(client.connected());
  server.take_in();
  EXPECT_FALSE(client.closed_within(50ms));
  server.write("RPRT -5\n");
  EXPECT_FALSE(client.closed_within(50ms));
  server.close_connection();
  EXPECT_TRUE(client.closed_within(5s));
  EXPECT_EQ(client.line(), "RPRT -5");
  EXPECT_EQ(client.line(), std::nullopt);
}

TEST(WaitingPeer, SendsARequestLargerThanTheSocketTakesAtOnceWhole) {
  ServerEnd server;
  WaitingPeer client(server.port());
  ASSERT_TRUE(client.connected());
  server.take_in();
  std::string request;
  for (int i = 0; request.size() < 8 * 1024 * 1024; ++i) request += "F " + std::to_string(i) + "\n";
  std::string heard;
  std::thread reader([&] { heard = server.read_to_end(); });
  const bool sent = client.send(request);
  client.close();
  reader.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(heard.size(), request.size());
  EXPECT_TRUE(heard == request);
}

TEST(WaitingPeer, APortNobodyListensOnIsNoConnection) {
  int port = 0;
  {
    ServerEnd gone;
    port = gone.port();
  }
  WaitingPeer client(port, 5s);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.connected());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // refused, not waited out
}

TEST(Peer, ReachesAnAbstractUnixNameAndHandsOverWhatCameSinceItsLastTake) {
  const std::string name = "tq27-peer-test-" + std::to_string(::getpid());
  ServerEnd server(name);
  Peer client("@" + name);
  ASSERT_TRUE(client.connected);
  EXPECT_EQ(server.take_in(), "");
  EXPECT_EQ(client.send("T 1\n"), 4u);
  server.write("RPRT 0\n");
  ASSERT_TRUE(client.wait(POLLIN, std::chrono::steady_clock::now() + 5s));
  EXPECT_EQ(client.take_received(), "RPRT 0\n");
  EXPECT_EQ(client.received(), "");
  server.write("0\n");
  ASSERT_TRUE(client.wait(POLLIN, std::chrono::steady_clock::now() + 5s));
  EXPECT_EQ(client.take_received(), "0\n");
  EXPECT_FALSE(client.ended);
}

}  // namespace
}  // namespace tq27::testing
