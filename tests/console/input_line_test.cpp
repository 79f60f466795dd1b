// Console::input_line: the prompt, editing, the 255-character limit, the break key and the
// rules that take the field from the typed line.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "base/failure.h"
#include "console/keys.h"
#include "support/case_names.h"
#include "support/fake_terminal.h"

namespace tq27 {
namespace {

using testing::row;
using testing::FakeTerminal;

// A text of blanks alone, or an empty one, gives npos, and npos + 1 wraps to 0, so erase(0) clears
// it all and no special case is needed.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Shared by InputResult and InputRedo. The redo cases leave result empty and never read it,
// because there the returned value comes from a second line.
struct ResultCase {
  const char* name;
  std::string typed;  // without the Enter
  std::string result;
  const char* shown = nullptr;  // the line after "? ", when not what was typed
  friend void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }
};

// Lines accepted at the first try.
class InputResult : public ::testing::TestWithParam<ResultCase> {};

// The keys are all queued before input_line runs. Both sides of the row comparison are trimmed
// because a screen row is padded with blanks to 80 columns, so typed trailing blanks cannot be
// told from the padding.
TEST_P(InputResult, IsTheFieldOfTheLine) {
  const ResultCase& c = GetParam();
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type(c.typed + "\r");
  EXPECT_EQ(console.input_line(false), c.result);
  EXPECT_EQ(trimmed(row(console, 1)), trimmed("? " + std::string(c.shown ? c.shown : c.typed)));
  EXPECT_EQ(trimmed(row(console, 2)), "");  // no "Redo from start"
}

// The backspace case traces as 12x, 12, 123, 12, 1, then 145. Its literal is split after \x7f
// because a digit or a letter from a to f right behind it would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Rules, InputResult,
    ::testing::Values(ResultCase{"Plain", "14200", "14200"},
                      ResultCase{"BlanksAroundANumberAreDropped", "   7.5   ", "7.5"},
                      ResultCase{"BlanksInsideStay", "  a  b  ", "a  b"},
                      ResultCase{"EmptyLine", "", ""},
                      ResultCase{"OnlyBlanks", "     ", ""},
                      ResultCase{"QuotedKeepsCommas", "\"a,b\"", "a,b"},
                      ResultCase{"QuotedKeepsBlanks", "  \"  x  \"  ", "  x  "},
                      ResultCase{"QuoteRunsToTheLineEndWhenUnclosed", "\"a,b  ", "a,b  "},
                      ResultCase{"EmptyQuotes", "\"\"", ""},
                      ResultCase{"AQuoteInsideAFieldIsText", "a\"b", "a\"b"},
                      ResultCase{"BlanksAfterTheClosingQuoteAreFine", "\"a\"   ", "a"},
                      // Backspace (DEL or BS) deletes the character before the cursor, and
                      // stops at the prompt.
                      ResultCase{"BackspaceDeletesTheCharacterBeforeTheCursor",
                                 "12x\x7f" "3\x08\x08" "45", "145", "145"},
                      ResultCase{"BackspaceStopsAtThePrompt", "a\x7f\x7f\x7f\x7f" "b", "b", "b"},
                      // F1, Up, Tab, Ctrl+A and Alt+X put nothing in the line.
                      ResultCase{"ExtendedKeysAndControlCharactersAreIgnored",
                                 "1\x1bOP\x1b[A\t\x01\x1bx" "2", "12", "12"}),
    tq27::testing::CaseName());

// Lines that leave more than blanks after their field: "Redo from start", then the prompt
// again, which here takes a good line.
class InputRedo : public ::testing::TestWithParam<ResultCase> {};

// The rejected line stays on row 1, row 2 is blank, the message takes row 3 and the new prompt row
// 4. Nothing of the rejected line may get into the result.
TEST_P(InputRedo, AsksAgain) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type(GetParam().typed + "\r");
  terminal.type("ok\r");
  EXPECT_EQ(console.input_line(false), "ok");
  EXPECT_EQ(trimmed(row(console, 1)), "? " + GetParam().typed);
  EXPECT_EQ(trimmed(row(console, 2)), "");
  EXPECT_EQ(trimmed(row(console, 3)), "Redo from start");
  EXPECT_EQ(trimmed(row(console, 4)), "? ok");
  // The accepted line's Enter moves from row 4 to the start of row 5, since keep_row is false.
  EXPECT_EQ(console.screen().cursor_row(), 5);
  EXPECT_EQ(console.screen().cursor_column(), 1);
}

// A comma outside quotes ends the field, so even "1," is refused although nothing follows it.
// After a closing quote only blanks may come.
INSTANTIATE_TEST_SUITE_P(
    Rules, InputRedo,
    ::testing::Values(ResultCase{"TwoFields", "1,2", ""},
                      ResultCase{"TrailingComma", "1,", ""},
                      ResultCase{"TextAfterTheClosingQuote", "\"a\"b", ""},
                      ResultCase{"CommaAfterTheClosingQuote", "\"a\" ,", ""}),
    tq27::testing::CaseName());

// Column 30 plus two for "? " and three for the digits is 35; Enter adds nothing.
TEST(InputLine, KeepRowLeavesTheCursorWhereEnterFoundIt) {
  FakeTerminal terminal;
  Console console(terminal);
  console.locate(10, 30);
  terminal.type("123\r");
  EXPECT_EQ(console.input_line(true), "123");
  EXPECT_EQ(console.screen().cursor_row(), 10);
  EXPECT_EQ(console.screen().cursor_column(), 35);
}

// Keeping the row holds for the line that is accepted. After a rejected one the message goes to
// the very next row, 11, without the blank row that InputRedo sees when keep_row is false.
TEST(InputLine, KeepRowStillGivesTheRedoItsOwnRow) {
  FakeTerminal terminal;
  Console console(terminal);
  console.locate(10, 1);
  terminal.type("1,2\r");
  terminal.type("3\r");
  EXPECT_EQ(console.input_line(true), "3");
  EXPECT_EQ(trimmed(row(console, 10)), "? 1,2");
  EXPECT_EQ(trimmed(row(console, 11)), "Redo from start");
  EXPECT_EQ(trimmed(row(console, 12)), "? 3");
}

// The prompt and 79 characters take 81 cells, so the last x stands on row 2. The first backspace
// removes it, the second the x in column 80 of row 1; then y takes column 80 and z wraps again.
TEST(InputLine, BackspaceReachesBackOverAWrappedRow) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type(std::string(79, 'x') + "\x7f\x7fyz\r");  // "? " + 79 runs onto row 2
  EXPECT_EQ(console.input_line(false), std::string(77, 'x') + "yz");
  EXPECT_EQ(row(console, 1), "? " + std::string(77, 'x') + "y");
  EXPECT_EQ(trimmed(row(console, 2)), "z");
}

// The 8 and the 9 must be missing from the result and from the screen: 2 + 255 = 257 = 3 * 80 +
// 17, and an echo of them would make row 4 hold 19 characters.
TEST(InputLine, TakesAtMost255CharactersAndEchoesNoMore) {
  FakeTerminal terminal;
  Console console(terminal);
  const std::string typed(255, '7');
  terminal.type(typed + "89\r");
  EXPECT_EQ(console.input_line(false), typed);
  // "? " and 255 characters fill rows 1-3 and 17 columns of row 4.
  EXPECT_EQ(trimmed(row(console, 4)), std::string(17, '7'));
  EXPECT_EQ(console.screen().cursor_row(), 5);
}

// The 256th a is dropped, not held back: the backspace removes the 255th, which leaves 254 and
// room for the b.
TEST(InputLine, AfterTheLimitBackspaceStillMakesRoom) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type(std::string(256, 'a') + "\x7f" "b\r");
  EXPECT_EQ(console.input_line(false), std::string(254, 'a') + "b");
}

// The line is put together over several reads. A timeout of -1 means waiting without limit, as
// with poll, so an idle user never makes input_line return early.
TEST(InputLine, KeysComingLaterAreWaitedFor) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type_later("4");
  terminal.type_later("2\r");
  EXPECT_EQ(console.input_line(false), "42");
  for (int timeout : terminal.timeouts) EXPECT_EQ(timeout, -1);
}

// Looks at every screen shown during the wait, then at the one that catch_up shows once no input
// is awaited.
TEST(InputLine, TheCursorShowsOnlyWhileItWaits) {
  FakeTerminal terminal;
  Console console(terminal);
  terminal.type_later("5\r");
  console.input_line(false);
  ASSERT_FALSE(terminal.shows.empty());
  for (const auto& show : terminal.shows) EXPECT_TRUE(show.cursor_visible);
  EXPECT_EQ(terminal.shows.front().column, 3);  // after "? "
  console.catch_up();
  EXPECT_FALSE(terminal.shows.back().cursor_visible);
}

// The break ends the call at once, without a new row, so the cursor stays on row 5. The literal is
// split so that the 3 does not join the \x03 escape.
TEST(InputLine, CtrlCWritesBreakAfterTheTypedTextAndThrows) {
  FakeTerminal terminal;
  Console console(terminal);
  console.locate(5, 1);
  terminal.type("12\x03" "3\r");
  EXPECT_THROW(console.input_line(false), BreakRequest);
  EXPECT_EQ(trimmed(row(console, 5)), "? 12*Break*");
  // What was typed after the break is not taken as a line.
  EXPECT_EQ(console.screen().cursor_row(), 5);
  // "? 12" fills columns 1 to 4 and "*Break*" 5 to 11, so a cursor at 12 proves that the text was
  // shown before the exception left input_line.
  ASSERT_FALSE(terminal.shows.empty());
  EXPECT_EQ(terminal.shows.back().column, 12);  // the screen showed "*Break*"
}

}  // namespace
}  // namespace tq27
