#include "flrig/http_request.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/case_names.h"

namespace tq27::flrig {
namespace {

using Kind = RequestCut::Kind;

const std::string call = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>rig.get_vfo"
                         "</methodName>\r\n</methodCall>\r\n";

std::string post(const std::string& body, const std::string& headers = "") {
  return "POST /RPC2 HTTP/1.1\r\nUser-Agent: XMLRPC++ 0.8\r\nContent-type: text/xml\r\n" +
         headers + "Content-length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(RequestCut, TakesOneWholeRequestAtATime) {
  const std::string first = post(call);
  const std::string second = post("<methodCall><methodName>rig.get_AB</methodName></methodCall>");
  const std::string both = first + second;
  const RequestCut cut = cut_request(both);
  ASSERT_EQ(cut.kind, Kind::request);
  EXPECT_EQ(cut.length, first.size());
  const RequestCut next = cut_request(std::string_view(both).substr(cut.length));
  ASSERT_EQ(next.kind, Kind::request);
  EXPECT_EQ(next.length, second.size());
  EXPECT_EQ(read_request(second).body, second.substr(second.find("\r\n\r\n") + 4));
}

TEST(RequestCut, WaitsForTheRestAtEveryByte) {
  // A request arriving a byte at a time is incomplete until its last byte, never refused.
  const std::string request = post(call);
  for (std::size_t length = 0; length < request.size(); ++length) {
    EXPECT_EQ(cut_request(std::string_view(request).substr(0, length)).kind, Kind::incomplete)
        << length;
  }
  EXPECT_EQ(cut_request(request).kind, Kind::request);
}

TEST(RequestCut, TakesAChunkedBody) {
  const std::string request =
      "POST /RPC2 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n<meth\r\n3\r\nod>\r\n0\r\n\r\n";
  const RequestCut cut = cut_request(request);
  ASSERT_EQ(cut.kind, Kind::request);
  EXPECT_EQ(cut.length, request.size());
  EXPECT_EQ(read_request(request).body, "<method>");
}

TEST(RequestCut, TakesTheLargestBody) {
  const std::string body(64 * 1024, ' ');
  EXPECT_EQ(cut_request(post(body)).kind, Kind::request);
}

TEST(RequestCut, TakesPostInAnyLetterCaseAsFlrigDoes) {
  for (const std::string method : {"post", "Post", "pOsT"}) {
    std::string request = post(call);
    request.replace(0, 4, method);
    const RequestCut cut = cut_request(request);
    ASSERT_EQ(cut.kind, Kind::request) << method << "\n" << cut.answer;
    EXPECT_EQ(cut.length, request.size());
    EXPECT_EQ(read_request(request).body, call);
    // Nor is it refused while its first letters come in.
    for (std::size_t length = 1; length < 6; ++length) {
      EXPECT_EQ(cut_request(std::string_view(request).substr(0, length)).kind, Kind::incomplete)
          << method << " " << length;
    }
  }
}

// A head (request line, headers and the blank line) of exactly `size` bytes, ended or still
// coming.
std::string head_of(std::size_t size, bool ended) {
  const std::string front = "POST /RPC2 HTTP/1.1\r\nContent-length: 0\r\nX-Filler: ";
  const std::string end = ended ? "\r\n\r\n" : "";
  return front + std::string(size - front.size() - 4, 'x') + end;
}

struct HeadCase {
  const char* name;
  std::string received;
  Kind kind;
};

class HeadLimit : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HeadLimit, IsEightKibibytesWhetherOrNotTheHeadHasEnded) {
  const RequestCut cut = cut_request(GetParam().received);
  EXPECT_EQ(cut.kind, GetParam().kind) << cut.answer;
  if (GetParam().kind == Kind::refused) {
    EXPECT_TRUE(cut.answer.starts_with("HTTP/1.1 431 Request Header Fields Too Large\r\n"))
        << cut.answer;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeadLimit,
    ::testing::Values(HeadCase{"ended_at_8192", head_of(8192, true), Kind::request},
                      HeadCase{"ended_at_8193", head_of(8193, true), Kind::refused},
                      HeadCase{"ended_at_12000_in_one_read", head_of(12000, true), Kind::refused},
                      // The refusal comes as the head grows past the limit, not at its end.
                      HeadCase{"coming_8192", head_of(8192, false) + "xxxx", Kind::incomplete},
                      HeadCase{"coming_8193", head_of(8193, false) + "xxxx", Kind::refused}),
    testing::CaseName());

struct RefusedCase {
  const char* name;
  std::string received;
  std::string status_line;
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WithAnHttpErrorThatClosesTheConnection) {
  const RequestCut cut = cut_request(GetParam().received);
  ASSERT_EQ(cut.kind, Kind::refused);
  EXPECT_TRUE(cut.answer.starts_with(GetParam().status_line + "\r\n")) << cut.answer;
  EXPECT_NE(cut.answer.find("\r\nConnection: close\r\n"), std::string::npos);
  // The error's own length is right, so that a client reads all of it.
  const std::size_t body = cut.answer.find("\r\n\r\n") + 4;
  const std::size_t length_at = cut.answer.find("Content-length: ") + 16;
  EXPECT_EQ(std::stoul(cut.answer.substr(length_at)), cut.answer.size() - body);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    ::testing::Values(
        RefusedCase{"no_content_length",
                    "POST /RPC2 HTTP/1.1\r\nContent-type: text/xml\r\n\r\n" + call,
                    "HTTP/1.1 411 Length Required"},
        RefusedCase{"get", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        // flrig answers a call whatever the method; tq27 takes only a POST's.
        RefusedCase{"put", "PUT /RPC2 HTTP/1.1\r\nContent-length: " +
                               std::to_string(call.size()) + "\r\n\r\n" + call,
                    "HTTP/1.1 405 Method Not Allowed"},
        RefusedCase{"body_over_64_KiB_by_its_length",
                    "POST /RPC2 HTTP/1.1\r\nContent-length: 65537\r\n\r\n",
                    "HTTP/1.1 413 Payload Too Large"},
        RefusedCase{"chunks_over_64_KiB",
                    "POST /RPC2 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10000\r\n" +
                        std::string(0x10000, ' ') + "\r\n1\r\n ",
                    "HTTP/1.1 413 Payload Too Large"},
        RefusedCase{"endless_headers",
                    "POST /RPC2 HTTP/1.1\r\nX-Filler: " + std::string(8 * 1024, 'x'),
                    "HTTP/1.1 431 Request Header Fields Too Large"},
        RefusedCase{"not_http", "rig.get_vfo\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        RefusedCase{"control_bytes_in_a_header", "POST / HTTP/1.1\r\nHost: \x01\x1b\r\n\r\n",
                    "HTTP/1.1 400 Bad Request"},
        RefusedCase{"two_lengths", "POST / HTTP/1.1\r\nContent-length: 1\r\nContent-length: 2\r\n\r\n",
                    "HTTP/1.1 400 Bad Request"}),
    testing::CaseName());

struct KeepAliveCase {
  const char* name;
  std::string request;
  bool keep_alive;
};

class KeepAlive : public ::testing::TestWithParam<KeepAliveCase> {};

TEST_P(KeepAlive, AsTheClientAsked) {
  EXPECT_EQ(read_request(GetParam().request).keep_alive, GetParam().keep_alive);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeepAlive,
    ::testing::Values(
        KeepAliveCase{"http_1_1", post(call), true},
        KeepAliveCase{"http_1_1_close", post(call, "Connection: close\r\n"), false},
        KeepAliveCase{"http_1_0", "POST / HTTP/1.0\r\nContent-length: 2\r\n\r\nab", false},
        KeepAliveCase{"http_1_0_keep_alive",
                      "POST / HTTP/1.0\r\nConnection: keep-alive\r\nContent-length: 2\r\n\r\nab",
                      true}),
    testing::CaseName());

TEST(ReadRequest, RefusesWhatIsNotOneWholeRequest) {
  const std::string request = post(call);
  EXPECT_THROW(read_request(request.substr(0, request.size() - 1)), std::invalid_argument);
  EXPECT_THROW(read_request(request + request), std::invalid_argument);
  EXPECT_THROW(read_request("GET / HTTP/1.1\r\n\r\n"), std::invalid_argument);
}

}  // namespace
}  // namespace tq27::flrig
