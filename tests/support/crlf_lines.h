#pragma once
// The lines of a text whose lines end in CR LF, as the memory file's and the CSV table's do.

#include <string>
#include <string_view>
#include <vector>

namespace tq27::testing {

// Each line without its CR LF; a last line that has none counts as a line too. A lone CR or
// LF stays inside its line.
inline std::vector<std::string> crlf_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(at));
      break;
    }
    lines.emplace_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace tq27::testing
