// The memory file's field reader: which fields a file gives, byte for byte, read from a string
// and from a source that hands the file over one byte at a time.

#include "memory/field_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_names.h"

namespace tq27 {
namespace {

using namespace std::string_literals;

// Every field the reader gives before it reports the end, and for each whether it lost bytes 0.
std::vector<std::string> all_fields(FieldReader& reader, std::vector<bool>* dropped = nullptr) {
  std::vector<std::string> fields;
  while (auto field = reader.next_field()) {
    fields.push_back(*field);
    if (dropped != nullptr) dropped->push_back(reader.dropped_zero_bytes());
    if (fields.size() > 1000) break;  // a reader that never ends fails below, not here
  }
  return fields;
}

// Hands the bytes over one at a time, so that no rule may rely on seeing the next byte early.
FieldReader::Source trickle(std::string bytes) {
  return [bytes = std::move(bytes), at = std::size_t{0}](char* buffer, std::size_t size) mutable {
    if (at == bytes.size() || size == 0) return std::size_t{0};
    buffer[0] = bytes[at++];
    return std::size_t{1};
  };
}

struct FieldCase {
  const char* name;
  std::string file;
  std::vector<std::string> fields;
  // The fields that lost bytes 0 (a field changed so is not what the file holds); none if empty.
  std::vector<bool> dropped = {};
  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }
};

const std::string answer_00 = "MR0 000001425000020    ;";
const std::string answer_01 = "MR0 010000703000030    ;";

const std::vector<FieldCase> field_cases = {
    {"SavedLinesWithCompleteAnswers",
     "\"" + answer_00 + "\"\r\n\"" + answer_01 + "\"\r\n",
     {answer_00, answer_01}},
    {"SavedLinesWithEmptyAnswers", "\"\"\r\n\"\"\r\n\"\"\r\n", {"", "", ""}},
    {"EmptyFile", "", {}},
    {"OnlyBlanks", "     ", {}},
    {"CommaInsideQuotes", "\"a,b\"\r\n\"c\"\r\n", {"a,b", "c"}},
    {"CarriageReturnInsideQuotes", "\"a\rb\"\r\n\"c\"\r\n", {"a\rb", "c"}},
    {"LineFeedInsideQuotes", "\"a\nb\"\r\n\"c\"\r\n", {"a\nb", "c"}},
    {"CarriageReturnLineFeedInsideQuotes", "\"a\r\nb\"\r\n", {"a\r\nb"}},
    {"BytesZeroDroppedInQuotes", "\"\0M\0R\0\"\r\n\"c\"\r\n"s, {"MR", "c"}, {true, false}},
    {"BytesZeroDroppedUnquoted", "\0a\0b\0\r\nc"s, {"ab", "c"}, {true, false}},
    {"ByteZeroAloneInQuotes", "\"\0\"\r\n\"c\"\r\n"s, {"", "c"}, {true, false}},
    {"ByteZeroIsNotAnEnd", "\"a\"\r\n\0\r\n\"c\"\r\n"s, {"a", "", "c"}, {false, true, false}},
    {"ByteZeroAfterTheClosingQuoteBelongsToTheNextField", "\"a\"\0b\r\n\"c\"\r\n"s,
     {"a", "b", "c"}, {false, true, false}},
    {"Byte26BetweenLines", "\"a\"\r\n\x1A\"b\"\r\n", {"a"}},
    {"Byte26InsideQuotes", "\"ab\x1A" "cd\"\r\n\"e\"\r\n", {"ab"}},
    {"Byte26InsideUnquoted", "ab\x1A" "cd,ef\r\n", {"ab"}},
    {"Byte26AfterBlanks", "\"a\"\r\n   \x1A   \"b\"", {"a"}},
    {"Byte26AsFirstByte", "\x1A\"a\"\r\n", {}},
    {"UnquotedLeadingTabsAndTrailingBlanks", "\t\t MR0 05 x  \r\n\"b\"\r\n", {"MR0 05 x", "b"}},
    {"UnquotedTrailingTabKept", "ab\t  ,c\r\n", {"ab\t", "c"}},
    {"UnquotedLineFeedsDropped", "a\nb\nc\r\nd", {"abc", "d"}},
    {"UnquotedQuoteIsOrdinary", "a\"b\",c\r\n", {"a\"b\"", "c"}},
    {"UnquotedEndsAtComma", "a,b,c", {"a", "b", "c"}},
    {"UnquotedOnlyTabs", "\t\t\r\n\"b\"\r\n", {"", "b"}},
    {"BlanksBetweenClosingQuoteAndComma", "\"a\"   ,\"b\"  \r\n\"c\"", {"a", "b", "c"}},
    {"BlanksBeforeOpeningQuote", "   \"a\"\r\n  \"b\"\r\n", {"a", "b"}},
    {"TwoQuotedFieldsOnOneLine", "\"a\",\"b\"\r\n", {"a", "b"}},
    {"OtherByteAfterClosingQuoteBeginsNextField", "\"a\"x,\"b\"", {"a", "x", "b"}},
    {"QuoteAfterClosingQuoteBeginsNextField", "\"a\"\"b\"\r\n", {"a", "b"}},
    {"CarriageReturnWithoutLineFeed", "\"a\"\r\"b\"\r", {"a", "b"}},
    {"EmptyLinesAreEmptyFields", "\r\n\r\n", {"", ""}},
    {"NoFinalLineEnd", "\"a\"\r\n\"b\"", {"a", "b"}},
    {"NoFinalLineEndUnquoted", "\"a\"\r\nb  ", {"a", "b"}},
    {"QuoteNeverClosed", "\"a\"\r\n\"bc,\r\nd", {"a", "bc,\r\nd"}},
    {"LoneQuoteAtEnd", "\"a\"\r\n\"", {"a", ""}},
    // A line feed alone after a closing quote is no line end: it begins an unquoted field that
    // runs to the next carriage return, so a file with bare line feeds comes apart this way.
    {"BareLineFeedsAfterQuotes", "\"a\"\n\"b\"\n\"c\"\r\n\"d\"", {"a", "\"b\"\"c\"", "d"}},
    {"EveryByteValueKept", "\"\x01\x1B[2J\x7F\xC4\xFF\"\r\n", {"\x01\x1B[2J\x7F\xC4\xFF"}},
};

std::vector<bool> expected_dropped(const FieldCase& c) {
  return c.dropped.empty() ? std::vector<bool>(c.fields.size(), false) : c.dropped;
}

class ReadFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ReadFields, FromString) {
  FieldReader reader{std::string_view(GetParam().file)};
  std::vector<bool> dropped;
  EXPECT_EQ(all_fields(reader, &dropped), GetParam().fields);
  EXPECT_EQ(dropped, expected_dropped(GetParam()));
  // The end, once reached, stays.
  EXPECT_EQ(reader.next_field(), std::nullopt);
}

TEST_P(ReadFields, FromSourceOneByteAtATime) {
  FieldReader reader{trickle(GetParam().file)};
  std::vector<bool> dropped;
  EXPECT_EQ(all_fields(reader, &dropped), GetParam().fields);
  EXPECT_EQ(dropped, expected_dropped(GetParam()));
  EXPECT_EQ(reader.next_field(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadFields, ::testing::ValuesIn(field_cases),
                         tq27::testing::CaseName());

// The file the memory page saves, answers of every shape, read back byte for byte.
std::string saved_line(std::string_view answer) { return "\"" + std::string(answer) + "\"\r\n"; }

TEST(FieldReaderFile, OneHundredAndTenSavedLinesComeBackUnchanged) {
  std::vector<std::string> answers;
  std::string file;
  for (int line = 1; line <= 110; ++line) {
    std::string answer;
    if (line % 3 == 1) answer = "MR0 " + std::to_string(line % 100 + 100).substr(1) +
                                "0001425000020    ;";
    if (line % 3 == 2) answer = "";                         // no answer
    if (line % 3 == 0) answer = "\x1B[31m;MR,0\r\n 05;  ";  // stray bytes, commas, line ends
    answers.push_back(answer);
    file += saved_line(answer);
  }
  FieldReader reader{std::string_view(file)};
  EXPECT_EQ(all_fields(reader), answers);
}

TEST(FieldReaderFile, FileOf105LinesGives105Fields) {
  std::string file;
  for (int line = 0; line < 105; ++line) file += saved_line("MR0 " + std::to_string(line));
  FieldReader reader{trickle(file)};
  const auto fields = all_fields(reader);
  ASSERT_EQ(fields.size(), 105u);
  EXPECT_EQ(fields.front(), "MR0 0");
  EXPECT_EQ(fields.back(), "MR0 104");
}

TEST(FieldReaderFile, FieldLongerThanTheSourcesChunksStaysWhole) {
  const std::string answer(20000, 'x');
  const std::string file = saved_line(answer) + saved_line("y");
  std::size_t calls = 0;
  FieldReader reader{[&, at = std::size_t{0}](char* buffer, std::size_t size) mutable {
    ++calls;
    const std::size_t n = std::min(size, file.size() - at);
    file.copy(buffer, n, at);
    at += n;
    return n;
  }};
  EXPECT_EQ(reader.next_field(), answer);
  EXPECT_EQ(reader.next_field(), "y");
  EXPECT_EQ(reader.next_field(), std::nullopt);
  EXPECT_GT(calls, 2u);
}

TEST(FieldReaderFile, NothingAfterByte26IsAskedFor) {
  // The source would fail on its second call: the reader must stop at the byte 26.
  int calls = 0;
  FieldReader reader{[&](char* buffer, std::size_t size) -> std::size_t {
    if (++calls > 1) throw std::runtime_error("read past the end");
    const std::string_view bytes = "\"a\"\r\n\x1A";
    const std::size_t n = std::min(size, bytes.size());
    bytes.copy(buffer, n);
    return n;
  }};
  EXPECT_EQ(reader.next_field(), "a");
  EXPECT_EQ(reader.next_field(), std::nullopt);
  EXPECT_EQ(reader.next_field(), std::nullopt);
  EXPECT_EQ(calls, 1);
}

TEST(FieldReaderFile, SourceFailurePassesOut) {
  FieldReader reader{[](char*, std::size_t) -> std::size_t {
    throw std::runtime_error("Input/output error");
  }};
  EXPECT_THROW(reader.next_field(), std::runtime_error);
}

}  // namespace
}  // namespace tq27
