/*
 * Sends XML-RPC calls over one HTTP connection and times each until its answer is complete. A call
 * writes its request, then reads into a buffer until the head's blank line and the announced
 * number of body bytes are there, and passes both parts to the reply reader. A failure on the way
 * closes the descriptor for good, so later calls return nothing at once.
 */
#include "flrig_client.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "client_connection.h"
#include "e2e/harness.h"

namespace tq27::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The parameters go in as they stand, so they must already be XML elements; the length counts the
// body alone.
std::string request_text(const std::string& method, const std::string& params) {
  const std::string xml = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>" + method +
                          "</methodName>\r\n<params>" + params + "</params></methodCall>\r\n";
  return "POST /RPC2 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: tq27-bench\r\n"
         "Content-Type: text/xml\r\nContent-Length: " +
         std::to_string(xml.size()) + "\r\n\r\n" + xml;
}

}  // namespace

std::string double_param(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "<param><value><double>%.1f</double></value></param>",
                value);
  return buffer;
}

FlrigClient::FlrigClient(int port) : fd_(connect_client(port)) {}

FlrigClient::~FlrigClient() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<FlrigAnswer> FlrigClient::fail() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return std::nullopt;
}

std::optional<FlrigAnswer> FlrigClient::call(const std::string& method,
                                             const std::string& params) {
  if (fd_ < 0) return std::nullopt;
  const auto start = Clock::now();
  const std::string request = request_text(method, params);
  if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) < 0) return fail();
  // Reads once and appends to the buffer; false for a closed connection, an error or a timeout.
  const auto more = [this] {
    char buffer[4096];
    const ssize_t got = e2e::receive_some(fd_, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(got));
    return true;
  };
  std::size_t head_end;
  while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos) {
    if (!more()) return fail();
  }
  const auto head = read_http_head(pending_.substr(0, head_end));
  if (!head) return fail();
  // The 4 is the blank line's \r\n\r\n: a head of 120 bytes with a body of 200 makes 324.
  const std::size_t whole = head_end + 4 + head->body_length;
  while (pending_.size() < whole) {
    if (!more()) return fail();
  }
  FlrigAnswer answer;
  // Taken before the XML is parsed, so parsing does not count.
  answer.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const std::string body = pending_.substr(head_end + 4, head->body_length);
  pending_.erase(0, whole);
  answer.reply = head->status == 200
                     ? read_flrig_reply(body)
                     : FlrigReply{false, "HTTP " + std::to_string(head->status)};
  return answer;
}

}  // namespace tq27::bench
