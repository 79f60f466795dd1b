#include "sim_log.h"

#include <cerrno>
#include <cstring>

namespace tq27sim {

std::string hex_of(std::string_view bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    hex += digits[byte >> 4];
    hex += digits[byte & 0x0f];
  }
  return hex;
}

SimLog::~SimLog() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string SimLog::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "w");
  return file_ == nullptr ? std::strerror(errno) : "";
}

void SimLog::line(TimePoint at, std::string_view kind, std::string_view hex) {
  if (file_ == nullptr) return;
  const double seconds = std::chrono::duration<double>(at - start_).count();
  std::fprintf(file_, "%.6f %.*s", seconds, static_cast<int>(kind.size()), kind.data());
  if (!hex.empty()) std::fprintf(file_, " %.*s", static_cast<int>(hex.size()), hex.data());
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace tq27sim
