/*
 * Times one memory query over the simulator's own pseudo-terminal and then over a network bridge
 * in front of the same simulator, once per chardelay setting. The direct times are taken first
 * because their median is what the bridged rows subtract. Each measurement opens its port, sends
 * its queries one at a time and hands back the times in milliseconds, which are boiled down to a
 * median and a worst case.
 */
#include "bridge_delay_table.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace tq27::bench {
namespace {

using namespace tq27::e2e;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 40;
constexpr std::size_t memory_answer_length = 24;

// Milliseconds from writing a memory query on `port` to the last byte of its answer, for each
// of `rounds` queries; a round that timed out is left out.
std::vector<double> memory_answer_times(const std::string& port) {
  // Stays empty when the port does not open; the table then shows 0.00 ms, since the median of
  // nothing is 0.
  std::vector<double> times;
  const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return times;
  termios raw{};
  if (::tcgetattr(fd, &raw) == 0) {
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
  }
  for (int round = 0; round < rounds; ++round) {
    // Gives the tail of a timed-out answer time to arrive, so that the flush drops it and it is
    // not counted towards the next answer.
    std::this_thread::sleep_for(50ms);  // the line quiet before each query
    ::tcflush(fd, TCIFLUSH);
    const auto sent = Clock::now();
    if (::write(fd, "MR0001;\r", 8) != 8) break;
    std::size_t got = 0;
    while (got < memory_answer_length) {
      pollfd ready{fd, POLLIN, 0};
      // The second is for the next bytes, not the whole answer, which may come in several reads.
      if (::poll(&ready, 1, 1000) <= 0) break;
      char buffer[64];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got >= memory_answer_length) {
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
  }
  ::close(fd);
  return times;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // With an even count this is the upper of the two middle values: of 40 times, the 21st smallest.
  return values[values.size() / 2];
}

double largest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace

void print_bridge_delay_table() {
  std::printf("\nA memory query through ser2net and socat on 127.0.0.1 (%d queries each); the\n"
              "100 ms pause has about 24 ms to spare.\n\n",
              rounds);
  std::printf("| path | answer's end, median | added, median | added, worst |\n");
  std::printf("|---|---|---|---|\n");
  Simulator sim;
  const std::vector<double> direct = memory_answer_times(sim.link_path());
  std::printf("| local pty | %.2f ms | | |\n", median(direct));
  struct Setting {
    NetworkBridge::CharDelay delay;
    const char* name;
  };
  for (const Setting& setting : {Setting{NetworkBridge::CharDelay::off, "bridge, chardelay off"},
                                 Setting{NetworkBridge::CharDelay::ser2net_default,
                                         "bridge, ser2net's default chardelay"}}) {
    NetworkBridge bridge(sim, setting.delay);
    const std::vector<double> remote = memory_answer_times(bridge.link_path());
    // The worst case is also taken against the direct median, not against the direct worst.
    std::printf("| %s | %.2f ms | %.2f ms | %.2f ms |\n", setting.name, median(remote),
                median(remote) - median(direct), largest(remote) - median(direct));
  }
}

}  // namespace tq27::bench
