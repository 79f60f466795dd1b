#pragma once
// The line's trace read back as its reader would: each line's time, who caused it, which way
// the bytes went, the bytes themselves (the quoted text taken back) and how an answer was read.

#include <cstddef>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tq27::testing {

// The bytes a quoted text stands for; nullopt when it is not a text the trace writes.
inline std::optional<std::string> unquoted(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      bytes += c;
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r': bytes += '\r'; break;
      case 'n': bytes += '\n'; break;
      case '\\': bytes += '\\'; break;
      case '"': bytes += '"'; break;
      case 'x':
        if (i + 2 >= text.size()) return std::nullopt;
        bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
        break;
      default: return std::nullopt;
    }
  }
  return bytes;
}

struct TraceEntry {
  std::string time;       // "2027-01-03T14:32:05.123Z"
  std::string who;        // "screen", "rigctld 127.0.0.1:51234"
  std::string direction;  // "sent" or "received"
  std::string bytes;      // as they went on the line
  std::string pieces;     // "(38 reads in 84 ms)", or empty
};

// One line of the trace; nullopt when it is not one in the trace's form.
inline std::optional<TraceEntry> trace_entry(const std::string& line) {
  // The time, who, which way, the quoted bytes and how an answer was read.
  static const std::regex form(R"re(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z) (.+?) )re"
                               R"re((sent|received) ("(?:[^"\\]|\\.)*"))re"
                               R"re((?: (\(\d+ reads in \d+ ms\)))?$)re");
  std::smatch parts;
  if (!std::regex_match(line, parts, form)) return std::nullopt;
  const std::optional<std::string> bytes = unquoted(parts[4].str());
  if (!bytes) return std::nullopt;
  return TraceEntry{parts[1], parts[2], parts[3], *bytes, parts[5]};
}

// Every line of a trace; a line not in its form is one with only `who` set, to that line.
inline std::vector<TraceEntry> trace_entries(const std::string& text) {
  std::vector<TraceEntry> entries;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::optional<TraceEntry> entry = trace_entry(line);
    entries.push_back(entry ? *entry : TraceEntry{{}, line, {}, {}, {}});
  }
  return entries;
}

}  // namespace tq27::testing
