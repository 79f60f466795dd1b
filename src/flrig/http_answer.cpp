#include "flrig/http_answer.h"

namespace tq27::flrig {

std::string http_ok(std::string_view xml) {
  std::string answer =
      "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\nContent-length: ";
  answer += std::to_string(xml.size());
  answer += "\r\n\r\n";
  answer += xml;
  return answer;
}

std::string http_error(int status, std::string_view reason, std::string_view why) {
  const std::string text = std::string(why) + "\r\n";
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " ";
  answer += reason;
  answer += "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-length: ";
  answer += std::to_string(text.size());
  answer += "\r\n\r\n";
  answer += text;
  return answer;
}

}  // namespace tq27::flrig
