#include "request_figures.h"

#include <algorithm>
#include <cstdio>

namespace tq27::bench {

std::pair<std::string, std::string> frequency_commands(long long hz) {
  std::string digits = std::to_string(hz);
  digits.insert(0, 11 - digits.size(), '0');
  return {"FA" + digits + ";", "FB" + digits + ";"};
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string ms_text(const std::vector<double>& values) {
  if (values.empty()) return "no answer";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f ms (worst %.1f)", median(values),
                *std::max_element(values.begin(), values.end()));
  return buffer;
}

std::string fixed_ratio(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3fx", value);
  return buffer;
}

}  // namespace tq27::bench
