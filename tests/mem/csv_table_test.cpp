// Reading and writing the CSV records themselves: quoting, line ends inside quotes, and the
// line and column of a quoting error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv_table.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

using Cells = std::vector<std::string>;

TEST(ReadCsv, KeepsQuotedCommasQuotesAndLineEndsAndTheLineEachRecordBeginsOn) {
  const CsvTable table = read_csv(
      "a,b,c\r\n"
      "\"one, two\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n"
      "\r\n"
      "  padded  , x ,\n"
      "last,row");
  ASSERT_FALSE(table.fault);
  ASSERT_EQ(table.records.size(), 4u);
  EXPECT_EQ(table.records[0].cells, (Cells{"a", "b", "c"}));
  EXPECT_EQ(table.records[1].cells, (Cells{"one, two", "say \"hi\"", "two\r\nlines"}));
  EXPECT_EQ(table.records[2].cells, (Cells{"padded", "x", ""}));
  EXPECT_EQ(table.records[3].cells, (Cells{"last", "row"}));
  EXPECT_EQ(table.records[0].line, 1);
  EXPECT_EQ(table.records[1].line, 2);
  EXPECT_EQ(table.records[2].line, 5);  // the quoted line end counted, the blank line skipped
  EXPECT_EQ(table.records[3].line, 6);
}

// Each way a line can end counts once, also when a file is handed on a byte at a time and
// the CR and LF of a line end come in different pieces.
struct LineEndCase {
  const char* name;
  std::string csv;
  friend void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }
};

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, NumberTheLinesWhetherReadWholeOrByteByByte) {
  const std::string& csv = GetParam().csv;
  std::vector<CsvRecord> records;
  CsvReader reader([&records](CsvRecord&& record) { records.push_back(std::move(record)); });
  for (const char c : csv) reader.feed(std::string_view(&c, 1));
  EXPECT_FALSE(reader.finish());
  const CsvTable whole = read_csv(csv);
  ASSERT_FALSE(whole.fault);
  const std::vector<CsvRecord>& in_pieces = records;
  for (const auto* read : {&whole.records, &in_pieces}) {
    ASSERT_EQ(read->size(), 4u);
    EXPECT_EQ((*read)[0].cells, (Cells{"a", "1"}));
    EXPECT_EQ((*read)[1].cells, (Cells{"b", "two\nlines"}));
    EXPECT_EQ((*read)[2].cells, (Cells{"c", ""}));
    EXPECT_EQ((*read)[3].cells, (Cells{"d"}));
    EXPECT_EQ((*read)[0].line, 1);
    EXPECT_EQ((*read)[1].line, 2);
    EXPECT_EQ((*read)[2].line, 5);  // after the quoted line end and a blank line
    EXPECT_EQ((*read)[3].line, 6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, LineEnds,
    ::testing::Values(LineEndCase{"cr_lf", "a,1\r\nb,\"two\nlines\"\r\n\r\nc,\r\nd"},
                      LineEndCase{"lf", "a,1\nb,\"two\nlines\"\n\nc,\nd\n"},
                      LineEndCase{"cr", "a,1\rb,\"two\nlines\"\r\rc,\rd\r"},
                      LineEndCase{"mixed", "a,1\rb,\"two\nlines\"\n \t\r\nc,\r\nd"}),
    tq27::testing::CaseName());

struct QuotingCase {
  const char* name;
  std::string csv;
  int line;
  int column;
  friend void PrintTo(const QuotingCase& c, std::ostream* out) { *out << c.name; }
};

class QuotingError : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(QuotingError, IsNamedByLineAndColumnAndKeepsTheRecordsBefore) {
  const QuotingCase& c = GetParam();
  const CsvTable table = read_csv(c.csv);
  ASSERT_TRUE(table.fault);
  EXPECT_EQ(table.fault->line, c.line);
  EXPECT_EQ(table.fault->column, c.column);
  EXPECT_NE(table.fault->message.find("quoting error"), std::string::npos);
  ASSERT_FALSE(table.records.empty());
  EXPECT_EQ(table.records[0].cells, (Cells{"h1", "h2", "h3"}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, QuotingError,
    ::testing::Values(QuotingCase{"text_after_closing_quote", "h1,h2,h3\r\n1,\"ab\"c,3\r\n", 2, 2},
                      QuotingCase{"quote_inside_unquoted", "h1,h2,h3\r\n1,2,ab\"c\r\n", 2, 3},
                      QuotingCase{"never_closed", "h1,h2,h3\r\n1,2,3\r\n4,\"open\r\nstill\r\n", 3, 2},
                      QuotingCase{"after_a_multiline_field", "h1,h2,h3\r\n\"a\nb\",x\"y\r\n", 3, 2}),
    tq27::testing::CaseName());

// What a reading holds is bounded by the longest record, not by the file: a longer one ends
// the reading before the parser holds it, named by the line it begins on.
TEST(ReadCsv, ARecordLongerThanTheLongestEndsTheReading) {
  constexpr std::size_t longest_record = 65'536;
  const std::string longest(longest_record - 3, 'x');  // with "1," and LF
  CsvTable table = read_csv("h1,h2\n1," + longest + "\n2,\"" + longest + "\"\n3,z\n");
  ASSERT_TRUE(table.fault);
  EXPECT_EQ(table.fault->line, 3);
  EXPECT_EQ(table.fault->column, 2);
  EXPECT_NE(table.fault->message.find("a record longer than 65536 bytes"), std::string::npos);
  ASSERT_EQ(table.records.size(), 2u);
  EXPECT_EQ(table.records[1].cells, (Cells{"1", longest}));

  table = read_csv("h1\n" + std::string(3 * longest_record, ','));
  ASSERT_TRUE(table.fault);
  EXPECT_EQ(table.fault->line, 2);
  EXPECT_EQ(table.records.size(), 1u);
}

TEST(CsvRecord, QuotesOnlyWhereACellNeedsItAndReadsBackTheSame) {
  const Cells cells = {"plain", "", "a,b", "say \"hi\"", " lead", "trail ", "two\r\nlines", "x"};
  const std::string line = csv_record(cells);
  EXPECT_EQ(line,
            "plain,,\"a,b\",\"say \"\"hi\"\"\",\" lead\",\"trail \",\"two\r\nlines\",x\r\n");
  const CsvTable table = read_csv(line);
  ASSERT_EQ(table.records.size(), 1u);
  EXPECT_EQ(table.records[0].cells, cells);
}

}  // namespace
}  // namespace tq27
