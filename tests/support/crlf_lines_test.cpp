// Splitting a CR LF text into its lines, as the tests read the memory file and the CSV.

#include "support/crlf_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq27::testing {
namespace {

using Lines = std::vector<std::string>;

TEST(CrlfLines, SplitAtEveryCrLfAndKeepALastLineWithoutOne) {
  EXPECT_EQ(crlf_lines(""), Lines{});
  EXPECT_EQ(crlf_lines("\"a\"\r\n\"b\"\r\n"), (Lines{"\"a\"", "\"b\""}));
  EXPECT_EQ(crlf_lines("a\r\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(crlf_lines("\r\n\r\n"), (Lines{"", ""}));
}

TEST(CrlfLines, LeaveALoneCrOrLfInsideItsLine) {
  EXPECT_EQ(crlf_lines("a\rb\nc\r\nd\r"), (Lines{"a\rb\nc", "d\r"}));
  EXPECT_EQ(crlf_lines("a\n\r\nb"), (Lines{"a\n", "b"}));
}

}  // namespace
}  // namespace tq27::testing
