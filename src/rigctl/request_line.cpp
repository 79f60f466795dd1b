#include "rigctl/request_line.h"

#include "rigctl/answer.h"
#include "rigctl/request.h"
#include "rigctl/rig_session.h"

namespace tq27::rigctl {

std::optional<std::string> take_request_line(std::string& received) {
  const std::size_t end = received.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = received.substr(0, end);
  received.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string answer_line(std::string_view line, RadioAccess& radio) {
  return respond(parse_request(line), radio);
}

std::string timed_out_line(std::string_view line) {
  Reply failed;
  failed.code = rprt::timeout;
  return format_answer(parse_request(line), failed);
}

bool ends_session(std::string_view line) { return parse_request(line).command == Command::quit; }

}  // namespace tq27::rigctl
