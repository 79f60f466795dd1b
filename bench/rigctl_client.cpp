#include "rigctl_client.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/harness.h"

namespace tq27::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The lines of a request's value in rigctld's plain answers.
int value_lines(const std::string& request) {
  if (request == "m" || request == "s") return 2;
  return 1;
}

}  // namespace

bool RigctlAnswer::ok() const { return text.rfind("RPRT", 0) != 0 || text == "RPRT 0\n"; }

RigctlClient::RigctlClient(int port) {
  for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
    fd_ = e2e::connect_local(port);
    if (fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (fd_ < 0) return;
  const int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  const timeval limit{5, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

RigctlClient::~RigctlClient() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<RigctlAnswer> RigctlClient::ask(const std::string& request) {
  if (fd_ < 0) return std::nullopt;
  const auto start = Clock::now();
  const std::string line = request + "\n";
  if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) < 0) return std::nullopt;
  RigctlAnswer answer;
  const bool is_set = !request.empty() && request[0] >= 'A' && request[0] <= 'Z';
  int lines_left = is_set ? 1 : value_lines(request);
  std::size_t line_start = 0;
  char c = 0;
  while (lines_left > 0) {
    if (::recv(fd_, &c, 1, 0) != 1) return std::nullopt;
    answer.text += c;
    if (c != '\n') continue;
    // An error ends the answer at its RPRT line, whatever the value would have had.
    if (answer.text.compare(line_start, 4, "RPRT") == 0) break;
    --lines_left;
    line_start = answer.text.size();
  }
  answer.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return answer;
}

}  // namespace tq27::bench
