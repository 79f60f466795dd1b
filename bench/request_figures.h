#pragma once
// What the shared radio's tables make of a server's answers: their medians and worst, a
// median as a ratio, and the pace at which one client sends its requests.

#include <chrono>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tq27::bench {

// Requests of each kind from one client, as the figures before were taken.
inline constexpr int requests_per_kind = 20;

// The gaps between a client's requests: 200-387 ms, the same uneven ones in every run. A
// logger keeps no step with the radio's own exchanges, so its next request comes at any point
// of one.
class UnevenGaps {
 public:
  std::chrono::milliseconds next() { return std::chrono::milliseconds(200 + pace_() % 188); }

 private:
  std::minstd_rand pace_{27};
};

// The radio's command that sets `hz` on VFO A, and on B: what a set puts on the line.
std::pair<std::string, std::string> frequency_commands(long long hz);

double median(std::vector<double> values);
// "12.3 ms (worst 45.6)", or "no answer".
std::string ms_text(const std::vector<double>& values);
// "1.234x".
std::string fixed_ratio(double value);

}  // namespace tq27::bench
