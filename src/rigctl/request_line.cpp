#include "rigctl/request_line.h"

#include "rigctl/answer.h"
#include "rigctl/request.h"
#include "rigctl/request_answer.h"

namespace tq27::rigctl {

std::optional<std::string> take_request_line(std::string& received) {
  const std::size_t end = received.find_first_of("\r\n");
  if (end == std::string::npos) return std::nullopt;
  std::string line = received.substr(0, end);
  // A CR LF is one line end; a lone CR ends a line too. A LF still to come after a CR makes
  // an empty line, which is answered with nothing.
  const bool crlf = received[end] == '\r' && end + 1 < received.size() && received[end + 1] == '\n';
  received.erase(0, end + (crlf ? 2 : 1));
  return line;
}

std::optional<std::string> take_last_request_line(std::string& received) {
  if (const auto line = take_request_line(received)) return line;
  if (received.empty()) return std::nullopt;
  std::string line = std::move(received);
  received.clear();
  return line;
}

std::string answer_requests(const std::vector<Request>& requests, RadioAccess& radio) {
  std::string answer;
  for (const Request& request : requests) answer += respond(request, radio);
  return answer;
}

std::string timed_out_requests(const std::vector<Request>& requests) {
  // Every request of the line gets an answer, for the client counts them: the time-out, or
  // the line's own mistake.
  std::string answer;
  for (const Request& request : requests) {
    Reply failed;
    failed.code = request.command == Command::invalid ? request.error : rprt::timeout;
    answer += format_answer(request, failed);
  }
  return answer;
}

bool ends_session(const std::vector<Request>& requests) {
  return !requests.empty() && requests.back().command == Command::quit;
}

std::string answer_line(std::string_view line, RadioAccess& radio) {
  return answer_requests(read_requests(line), radio);
}

std::string timed_out_line(std::string_view line) {
  return timed_out_requests(read_requests(line));
}

bool ends_session(std::string_view line) { return ends_session(read_requests(line)); }

}  // namespace tq27::rigctl
