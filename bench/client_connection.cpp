/*
 * Opens a local TCP connection for a bench client, retrying while the server is still starting,
 * and sets its socket options once connected.
 */
#include "client_connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <thread>

#include "e2e/harness.h"

namespace tq27::bench {

int connect_client(int port) {
  int fd = -1;
  // Sleeps only after a failed try, so a listening server costs no wait.
  for (int tries = 0; tries < 100 && fd < 0; ++tries) {
    fd = e2e::connect_local(port);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (fd < 0) return fd;
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  const timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

}  // namespace tq27::bench
