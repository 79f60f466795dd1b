#include "soak_checks.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace tq27::bench {

std::vector<long long> vfo_a_sets(const std::string& received) {
  std::vector<long long> sets;
  constexpr std::size_t digits = 11;
  for (std::size_t at = received.find("FA"); at != std::string::npos;
       at = received.find("FA", at + 1)) {
    // "FA;" is a read; a set carries exactly 11 digits and its ";".
    if (at + 2 + digits >= received.size() || received[at + 2 + digits] != ';') continue;
    const std::string number = received.substr(at + 2, digits);
    if (!std::all_of(number.begin(), number.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
      continue;
    }
    sets.push_back(std::stoll(number));
  }
  return sets;
}

bool read_after_set_in_step(const std::vector<long long>& line_sets, long long set_hz,
                            long long read_hz) {
  if (read_hz == set_hz) return true;
  const auto set = std::find(line_sets.begin(), line_sets.end(), set_hz);
  return set != line_sets.end() && std::find(set + 1, line_sets.end(), read_hz) != line_sets.end();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::size_t> damaged_lines(const std::string& saved, const std::string& radio) {
  const std::vector<std::string> have = lines_of(saved);
  const std::vector<std::string> want = lines_of(radio);
  std::vector<std::size_t> damaged;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (i >= have.size() || have[i] != want[i]) damaged.push_back(i);
  }
  return damaged;
}

}  // namespace tq27::bench
