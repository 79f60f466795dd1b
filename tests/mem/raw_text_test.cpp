// The escape that carries any byte of an answer through a table cell and onto a terminal.

#include <gtest/gtest.h>

#include <string>

#include "raw_text.h"

namespace tq27 {
namespace {

TEST(RawText, EveryByteGoesThereAndBackAsPrintableAscii) {
  std::string all;
  // The counter is an int because a char could never reach 256 to end the loop.
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string text = escaped(all);
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison.
    EXPECT_TRUE(c >= 0x20 && c < 0x7f && c != '{' && c != '}' && c != ',' && c != '"') << int(c);
  }
  EXPECT_EQ(unescaped(text), all);
}

TEST(RawText, LeavesAnOrdinaryAnswerReadable) {
  EXPECT_EQ(escaped("MR0 050001425000020    ;"), "MR0 050001425000020    ;");
  // The length 6 carries the string past its byte 0, where a plain literal would end.
  EXPECT_EQ(escaped(std::string("\x1b[2J\0\\", 6)), "\\x1B[2J\\x00\\\\");
  EXPECT_EQ(escaped("{},\""), "\\x7B\\x7D\\x2C\\x22");
}

TEST(RawText, RefusesWhatNoEscapeWrites) {
  for (const char* text : {"\\", "\\x", "\\x4", "\\xG0", "\\n", "a{b", "b}", "a,b", "\"", "\t", "\xC3\xA4"}) {
    EXPECT_FALSE(unescaped(text)) << text;
  }
  // Reading is wider than writing: lower-case hex digits pass, as do escapes for letters that need
  // none.
  EXPECT_EQ(unescaped("\\x4a\\x4B"), "JK");
}

TEST(RawText, PrintableKeepsPunctuationForMessagesAndStillNoControlCode) {
  EXPECT_EQ(printable("\"14,25\" {x}"), "\"14,25\" {x}");
  EXPECT_EQ(printable(std::string("\x1b[2J\0\\\xff", 7)), "\\x1B[2J\\x00\\\\\\xFF");
}

}  // namespace
}  // namespace tq27
