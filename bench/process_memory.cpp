#include "process_memory.h"

#include <fstream>

namespace tq27::bench {

long process_status_kib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string label = field + ":";
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(label, 0) == 0) return std::stol(line.substr(label.size()));
  }
  return -1;
}

}  // namespace tq27::bench
