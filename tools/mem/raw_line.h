#pragma once
// A channel kept as the radio answered, on a CSV comment line of its own, which CHIRP (from
// its 2024 builds on) keeps and writes back where it stood: "#tq27 raw 12 {receive}" for
// 00-89, and "#tq27 raw 93 {receive} {transmit}" for the split channels 90-99, each answer
// escaped (raw_text.h), so that the line never needs CSV quoting.

#include <optional>
#include <string>
#include <string_view>

#include "memory/memory_row.h"

namespace tq27 {

inline constexpr std::string_view raw_mark = "#tq27 raw ";

std::string raw_line(const MemoryRow& row);

struct RawLine {
  std::string location;  // as written, for the Location checks
  std::string receive;
  std::optional<std::string> transmit;
};

// The Location and answers of a raw line; nullopt when it does not read.
std::optional<RawLine> parse_raw_line(std::string_view text);

}  // namespace tq27
