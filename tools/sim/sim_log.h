#pragma once
// The byte log: one line per received chunk ("in") and per answer ("out"), with the seconds
// since the start, the bytes in upper-case hex. Flushed after every line.

#include <cstdio>
#include <string>
#include <string_view>

#include "sim_clock.h"

namespace tq27sim {

std::string hex_of(std::string_view bytes);

class SimLog {
 public:
  explicit SimLog(TimePoint start) : start_(start) {}
  ~SimLog();
  SimLog(const SimLog&) = delete;
  SimLog& operator=(const SimLog&) = delete;

  // An empty text when the file is open, otherwise why not. Without open, nothing is logged.
  std::string open(const std::string& path);

  void received(TimePoint at, std::string_view bytes) { line(at, "in", hex_of(bytes)); }
  void sent(TimePoint at, std::string_view bytes) { line(at, "out", hex_of(bytes)); }
  // An event of the simulator's own, such as "drop"; a word, no bytes.
  void event(TimePoint at, std::string_view word) { line(at, word, {}); }

 private:
  void line(TimePoint at, std::string_view kind, std::string_view hex);

  TimePoint start_;
  std::FILE* file_ = nullptr;
};

}  // namespace tq27sim
