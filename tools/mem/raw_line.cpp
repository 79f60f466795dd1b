/*
 * Writes a channel's answers as one marked line and reads such a line back. Escaping leaves no
 * bare brace inside an answer, so the first closing brace found is the one that ends it.
 */
#include "raw_line.h"

#include <vector>

#include "raw_text.h"

namespace tq27 {

std::string raw_line(const MemoryRow& row) {
  std::string line = std::string(raw_mark) + std::to_string(row.channel) + " {" +
                     escaped(row.receive_answer) + "}";
  if (is_split_channel(row.channel)) line += " {" + escaped(row.transmit_answer) + "}";
  return line;
}

std::optional<RawLine> parse_raw_line(std::string_view text) {
  if (!text.starts_with(raw_mark)) return std::nullopt;
  std::string_view rest = text.substr(raw_mark.size());
  const std::size_t blank = rest.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  RawLine raw;
  raw.location = std::string(rest.substr(0, blank));
  rest.remove_prefix(blank);
  std::vector<std::string> parts;
  while (!rest.empty()) {
    if (!rest.starts_with(" {")) return std::nullopt;
    const std::size_t close = rest.find('}');
    if (close == std::string_view::npos) return std::nullopt;
    // close counts from the start of rest, blank and brace included: in " {ab}" it is 4, so 2
    // characters are taken from position 2.
    const auto bytes = unescaped(rest.substr(2, close - 2));
    if (!bytes) return std::nullopt;
    parts.push_back(*bytes);
    rest.remove_prefix(close + 1);
  }
  // One or two answers are accepted whatever the location says; the location is passed on as text,
  // unchecked.
  if (parts.empty() || parts.size() > 2) return std::nullopt;
  raw.receive = parts[0];
  if (parts.size() == 2) raw.transmit = parts[1];
  return raw;
}

}  // namespace tq27
