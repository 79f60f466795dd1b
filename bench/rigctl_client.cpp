#include "rigctl_client.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "client_connection.h"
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

RigctlClient::RigctlClient(int port) : fd_(connect_client(port)) {}

RigctlClient::~RigctlClient() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<RigctlAnswer> RigctlClient::failed(const std::string& why) {
  failure_ = why;
  return std::nullopt;
}

std::optional<RigctlAnswer> RigctlClient::ask(const std::string& request) {
  if (fd_ < 0) return failed("no connection");
  const auto start = Clock::now();
  const std::string line = request + "\n";
  if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
    return failed(std::string("send: ") + std::strerror(errno));
  }
  RigctlAnswer answer;
  const bool is_set = !request.empty() && request[0] >= 'A' && request[0] <= 'Z';
  int lines_left = is_set ? 1 : value_lines(request);
  std::size_t line_start = 0;
  char c = 0;
  while (lines_left > 0) {
    // A signal to this process is no silence of the server's.
    const ssize_t got = e2e::receive_some(fd_, &c, 1);
    if (got == 0) return failed("closed by the server");
    if (got < 0) {
      const bool timed_out = errno == EAGAIN || errno == EWOULDBLOCK;
      return failed(timed_out ? "nothing within 5 s" : std::string("recv: ") + std::strerror(errno));
    }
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
