#include "log_times.h"

#include <cstdio>
#include <sstream>

namespace tq27::bench {

std::vector<double> received_at(const std::string& log_text, const std::string& text) {
  std::string hex;
  for (const unsigned char c : text) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", c);
    hex += pair;
  }
  std::vector<double> times;
  std::istringstream lines(log_text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    double t = 0;
    std::string direction;
    std::string bytes;
    if (fields >> t >> direction >> bytes && direction == "in" &&
        bytes.find(hex) != std::string::npos) {
      times.push_back(t);
    }
  }
  return times;
}

}  // namespace tq27::bench
