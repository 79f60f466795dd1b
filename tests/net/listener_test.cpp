// Where the server listens unless told, and what every client connection gets.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "net/listen_address.h"
#include "net/tcp_listener.h"

namespace tq27 {
namespace {

TEST(ListenAddressDefault, IsRigctldsOwnOnLoopbackOnly) {
  EXPECT_EQ(listen_address_text(ListenAddress{}), "127.0.0.1:4532");
  std::string why;
  const auto port_only = parse_listen_address("4533", why);
  ASSERT_TRUE(port_only.has_value()) << why;
  EXPECT_EQ(listen_address_text(*port_only), "127.0.0.1:4533");
}

int option(int fd, int level, int name) {
  int value = -1;
  socklen_t length = sizeof value;
  ::getsockopt(fd, level, name, &value, &length);
  return value;
}

TEST(TcpListenerAccept, EveryConnectionHasKeepaliveAndNoDelay) {
  TcpListener listener(ListenAddress{"127.0.0.1", 0});
  const std::string name = listener.name();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(name.substr(name.rfind(':') + 1))));
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::optional<TcpListener::Accepted> accepted;
  for (int tries = 0; tries < 1000 && !accepted; ++tries) {
    accepted = listener.accept_one();
    if (!accepted) ::usleep(1000);
  }
  ASSERT_TRUE(accepted.has_value());
  EXPECT_FALSE(listener.out_of_descriptors());
  EXPECT_EQ(option(accepted->fd, SOL_SOCKET, SO_KEEPALIVE), 1);
  EXPECT_EQ(option(accepted->fd, IPPROTO_TCP, TCP_NODELAY), 1);
  EXPECT_GT(option(accepted->fd, IPPROTO_TCP, TCP_KEEPIDLE), 0);
  ::close(accepted->fd);
  ::close(peer);
}

// Whether other hosts can reach the server, from the address it is bound to: the start warns
// of every one that is not loopback.
TEST(TcpListenerReach, LoopbackOnlyFromTheBoundAddress) {
  struct Case {
    const char* host;
    bool loopback_only;
  };
  for (const Case& c : {Case{"127.0.0.1", true}, Case{"127.0.0.2", true}, Case{"::1", true},
                        Case{"localhost", true}, Case{"0.0.0.0", false}, Case{"::", false}}) {
    SCOPED_TRACE(c.host);
    try {
      const TcpListener listener(ListenAddress{c.host, 0});
      EXPECT_EQ(listener.loopback_only(), c.loopback_only) << listener.name();
    } catch (const NetError& error) {
      // A host without IPv6 has no "::1" nor "::" to bind.
      EXPECT_NE(std::string(c.host).find(':'), std::string::npos) << error.what();
    }
  }
}

TEST(TcpListenerReach, APortInUseNamesTheProgramThatUsuallyHoldsIt) {
  const TcpListener holder(ListenAddress{"127.0.0.1", 0});
  const int port = std::stoi(holder.name().substr(holder.name().rfind(':') + 1));
  for (const char* usual : {"rigctld", "flrig"}) {
    try {
      const TcpListener second(ListenAddress{"127.0.0.1", port}, usual);
      ADD_FAILURE() << "a second listener on " << port;
    } catch (const NetError& error) {
      EXPECT_NE(std::string(error.what()).find(std::string("(is ") + usual +
                                              " or another tq27 running?)"),
                std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace tq27
