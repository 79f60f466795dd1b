// The bench's flrig client counts an answer only when it is a methodResponse with a value:
// a fault, another document or a cut one must never be timed as a good answer.

#include "flrig_reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_names.h"

namespace tq27::bench {
namespace {

// flrig's own layout: XmlRpc++'s declaration, a tab before the value, CR LF line ends.
std::string response(const std::string& value) {
  return "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value>" + value +
         "</value>\r\n</param></params></methodResponse>\r\n";
}

const std::string unknown_method_fault =
    "<?xml version=\"1.0\"?>\r\n<methodResponse><fault>\r\n\t<value><struct><member><name>"
    "faultCode</name><value><i4>-1</i4></value></member><member><name>faultString</name><value>"
    "rig.get_nothing: unknown method name</value></member></struct></value>\r\n</fault>"
    "</methodResponse>\r\n";

struct ReplyCase {
  const char* name;
  std::string body;
  bool ok;
  std::string text;  // the value; for a refusal, words its reason holds
};

class FlrigReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(FlrigReplies, ValueOrWhyNot) {
  const FlrigReply reply = read_flrig_reply(GetParam().body);
  EXPECT_EQ(reply.ok, GetParam().ok) << reply.text;
  if (GetParam().ok) {
    EXPECT_EQ(reply.text, GetParam().text);
  } else {
    EXPECT_NE(reply.text.find(GetParam().text), std::string::npos) << reply.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlrigReplies,
    ::testing::Values(
        ReplyCase{"bare_string", response("14250000"), true, "14250000"},
        ReplyCase{"typed_string", response("<string>USB</string>"), true, "USB"},
        ReplyCase{"i4", response("<i4>1</i4>"), true, "1"},
        ReplyCase{"double", response("<double>7074000.5</double>"), true, "7074000.5"},
        ReplyCase{"boolean", response("<boolean>0</boolean>"), true, "0"},
        ReplyCase{"fault", unknown_method_fault, false, "fault: rig.get_nothing: unknown"},
        ReplyCase{"a_call_not_an_answer",
                  "<?xml version=\"1.0\"?><methodCall><methodName>rig.get_vfo</methodName>"
                  "</methodCall>",
                  false, "methodCall"},
        ReplyCase{"cut_short", response("14250000").substr(0, 60), false, "XML"},
        ReplyCase{"empty", "", false, "XML"}),
    testing::CaseName());

struct HeadCase {
  const char* name;
  std::string head;
  std::optional<HttpHead> read;
};

class HttpHeads : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HttpHeads, StatusAndBodyLength) {
  const auto read = read_http_head(GetParam().head);
  ASSERT_EQ(read.has_value(), GetParam().read.has_value());
  if (!read) return;
  EXPECT_EQ(read->status, GetParam().read->status);
  EXPECT_EQ(read->body_length, GetParam().read->body_length);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpHeads,
    ::testing::Values(
        HeadCase{"flrigs_own",
                 "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\n"
                 "Content-length: 116",
                 HttpHead{200, 116}},
        HeadCase{"refusal", "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0",
                 HttpHead{405, 0}},
        HeadCase{"length_spaced_out", "HTTP/1.0 200 OK\r\nCONTENT-LENGTH:   9", HttpHead{200, 9}},
        HeadCase{"no_length", "HTTP/1.1 200 OK\r\nContent-Type: text/xml", std::nullopt},
        HeadCase{"length_not_a_number", "HTTP/1.1 200 OK\r\nContent-Length: 12x", std::nullopt},
        HeadCase{"length_empty", "HTTP/1.1 200 OK\r\nContent-Length: ", std::nullopt},
        HeadCase{"not_http", "RPRT 0\r\nContent-Length: 3", std::nullopt},
        HeadCase{"status_not_a_number", "HTTP/1.1 2x0 OK\r\nContent-Length: 3", std::nullopt}),
    testing::CaseName());

}  // namespace
}  // namespace tq27::bench
