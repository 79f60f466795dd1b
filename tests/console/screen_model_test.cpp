// The screen model's wrap rule, line ends, band scrolling, clear and tab, checked by the rows
// and the cursor they leave.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "base/failure.h"
#include "console/screen_model.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

// Runs short sequences of calls on a fresh ScreenModel and compares the rows and cursor they
// leave. Most checks are table entries: a ScreenCase carries its steps and the expected result,
// and one test body serves the wrap, band and tab tables. A LimitCase carries one call that must
// throw and leave cursor and band as they were. The single tests at the end cover what the tables
// do not look at, such as erasing backwards, the generation counter and raw byte codes.
std::string text(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Row text without its trailing blanks.
std::string trimmed_row(const ScreenModel& screen, int row) {
  std::string r = screen.row_text(row);
  // A blank row gives npos, and npos + 1 is 0, so the result is "", which is how the tables write
  // an empty row.
  r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

// Fills every row with its own letter (row 1 'a', row 2 'b', ...), so scrolling shows.
void fill_rows(ScreenModel& screen) {
  // Call this before narrowing the band, because locate refuses rows outside it; row 25 is the
  // exception and can be reached under the starting band of 1 to 24. No line end is issued, so
  // filling scrolls nothing, and the cursor is left on row 25.
  for (int row = 1; row <= screen_rows; ++row) {
    screen.locate(row, 1);
    screen.print(text(static_cast<char>('a' + row - 1), 3));
  }
}

// One table entry. Only the rows listed in the map are compared, so a row that matters to a case
// has to be named there, with "" for a blank one; the cursor is checked in every case.
struct ScreenCase {
  const char* name;
  std::function<void(ScreenModel&)> steps;
  std::map<int, std::string> rows;  // row -> its text without trailing blanks
  int cursor_row;
  int cursor_column;
  friend void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }
};

class ScreenModelCases : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenModelCases, LeavesRowsAndCursor) {
  const ScreenCase& c = GetParam();
  ScreenModel screen;
  c.steps(screen);
  // EXPECT rather than ASSERT lets one run report every wrong row, each with its number.
  for (const auto& [row, expected] : c.rows) {
    EXPECT_EQ(trimmed_row(screen, row), expected) << "row " << row;
  }
  EXPECT_EQ(screen.cursor_row(), c.cursor_row);
  EXPECT_EQ(screen.cursor_column(), c.cursor_column);
}

// Three of these fill 78 of the 80 columns, leaving two, too few for a fourth. At namespace scope
// they can be used in the lambdas without a capture.
const std::string a26 = text('a', 26);
const std::string b26 = text('b', 26);
const std::string c26 = text('c', 26);

INSTANTIATE_TEST_SUITE_P(
    WrapRule, ScreenModelCases,
    ::testing::Values(
        ScreenCase{"ThreeTextsOf26StandAtColumns1_27_53",
                   [](ScreenModel& s) {
                     s.print(a26);
                     s.print(b26);
                     s.print(c26);
                   },
                   {{1, a26 + b26 + c26}, {2, ""}},
                   1, 79},
        ScreenCase{"AFourthTextOf26StartsTheNextRow",
                   [](ScreenModel& s) {
                     // The cursor is at column 79 after the loop. The fourth text needs 26 columns
                     // and is moved whole to row 2 instead of being split after two characters.
                     for (int i = 0; i < 3; ++i) s.print(a26);
                     s.print(b26);
                   },
                   {{1, a26 + a26 + a26}, {2, b26}},
                   2, 27},
        ScreenCase{"EightyCharactersThenALineEndLeaveNoEmptyRow",
                   [](ScreenModel& s) {
                     // The 80th character leaves the cursor resting past the row end, still on row
                     // 1, so the line end goes to row 2. Had the cursor wrapped at once, the line
                     // end would have left row 2 empty and "next" would stand on row 3.
                     s.print_line(text('x', 80));
                     s.print("next");
                   },
                   {{1, text('x', 80)}, {2, "next"}},
                   2, 5},
        ScreenCase{"CursorRestsPastTheRowEndUntilTheNextCharacter",
                   [](ScreenModel& s) { s.print(text('x', 80)); },
                   {{1, text('x', 80)}, {2, ""}},
                   1, past_row_end},
        ScreenCase{"ATextThatFitsExactlyStaysOnTheRow",
                   [](ScreenModel& s) {
                     // Columns 71 to 80 are exactly ten, so this is the largest text that stays;
                     // one more character would move it to row 4.
                     s.locate(3, 71);
                     s.print(text('y', 10));
                   },
                   {{3, text(' ', 70) + text('y', 10)}, {4, ""}},
                   3, past_row_end},
        ScreenCase{"ATextLongerThanARowStartsOnANewRowAndWraps",
                   [](ScreenModel& s) {
                     // With the cursor at column 7 the text does not fit, so it first moves to row
                     // 2 and only then splits, 80 characters there and 20 on row 3.
                     s.locate(1, 5);
                     s.print("ab");
                     s.print(text('z', 100));
                   },
                   {{1, "    ab"}, {2, text('z', 80)}, {3, text('z', 20)}},
                   3, 21},
        ScreenCase{"AnEmptyTextNeverStartsANewRow",
                   [](ScreenModel& s) {
                     // No column is left, yet an empty text needs none, so the cursor must stay on
                     // row 1.
                     s.print(text('x', 80));
                     s.print("");
                     s.print("");
                   },
                   {{2, ""}},
                   1, past_row_end},
        ScreenCase{"ALongTextFromColumnOneTakesNoLineEndFirst",
                   [](ScreenModel& s) { s.print(text('q', 90)); },
                   {{1, text('q', 80)}, {2, text('q', 10)}},
                   2, 11}),
    tq27::testing::CaseName());

INSTANTIATE_TEST_SUITE_P(
    BandAndClear, ScreenModelCases,
    ::testing::Values(
        ScreenCase{"ClearInsideABandBlanksTheBandAndRow25Only",
                   [](ScreenModel& s) {
                     // Row 20 ("ttt") borders the band and shows that clearing stops there, while
                     // row 25 is blanked although it lies outside. The cursor goes to the band's
                     // top row, not to row 1.
                     fill_rows(s);
                     s.view_rows(21, 24);
                     s.clear();
                   },
                   {{20, "ttt"}, {21, ""}, {24, ""}, {25, ""}, {1, "aaa"}},
                   21, 1},
        ScreenCase{"ALineEndOnRow24ScrollsRows1To24AtStart",
                   [](ScreenModel& s) {
                     // The fill ends on row 25, so the cursor has to be put on row 24 first. Row
                     // 24's "xxx" then moves to row 23 and row 25 keeps "yyy".
                     fill_rows(s);
                     s.locate(24, 1);
                     s.print_line();
                   },
                   {{1, "bbb"}, {23, "xxx"}, {24, ""}, {25, "yyy"}},
                   24, 1},
        ScreenCase{"AfterViewAllALineEndOnRow24MovesToRow25",
                   [](ScreenModel& s) {
                     // view_all extends the band to row 25, so row 24 is no longer its bottom and
                     // the same line end just moves down.
                     fill_rows(s);
                     s.view_all();
                     s.locate(24, 1);
                     s.print_line();
                   },
                   {{1, "aaa"}, {24, "xxx"}, {25, "yyy"}},
                   25, 1},
        ScreenCase{"AfterViewAllALineEndOnRow25ScrollsAll25",
                   [](ScreenModel& s) {
                     fill_rows(s);
                     s.view_all();
                     s.locate(25, 1);
                     s.print_line();
                   },
                   {{1, "bbb"}, {24, "yyy"}, {25, ""}},
                   25, 1},
        ScreenCase{"ALineEndOnRow25OutsideTheBandScrollsTheBand",
                   [](ScreenModel& s) {
                     // From row 25 the line end does not scroll row 25 itself: rows 10 to 12 move
                     // up, "jjj" is lost, and the cursor enters the band at its bottom row.
                     fill_rows(s);
                     s.view_rows(10, 12);
                     s.locate(25, 1);
                     s.print_line();
                   },
                   {{9, "iii"}, {10, "kkk"}, {11, "lll"}, {12, ""}, {13, "mmm"}, {25, "yyy"}},
                   12, 1},
        ScreenCase{"AOneRowBandIsBlankedByALineEnd",
                   [](ScreenModel& s) {
                     // view_rows has already put the cursor at row 5, column 1, so "new" lands
                     // inside the band. With no second row to move up, scrolling only blanks it.
                     fill_rows(s);
                     s.view_rows(5, 5);
                     s.print("new");
                     s.print_line();
                   },
                   {{4, "ddd"}, {5, ""}, {6, "fff"}},
                   5, 1},
        ScreenCase{"WrappingOnTheBandsBottomRowScrollsIt",
                   [](ScreenModel& s) {
                     // Six columns remain from column 75 and the text needs ten. The line end it
                     // takes first scrolls the band, so the text still ends up on row 3, from
                     // column 1.
                     s.view_rows(2, 3);
                     s.locate(3, 75);
                     s.print("abcdefghij");
                   },
                   {{1, ""}, {2, ""}, {3, "abcdefghij"}},
                   3, 11},
        ScreenCase{"ViewRowsMovesTheCursorAndBlanksNothing",
                   [](ScreenModel& s) {
                     fill_rows(s);
                     s.view_rows(3, 7);
                   },
                   {{3, "ccc"}, {7, "ggg"}},
                   3, 1},
        ScreenCase{"ViewAllMovesTheCursorHome",
                   [](ScreenModel& s) {
                     s.locate(12, 40);
                     s.view_all();
                   },
                   {},
                   1, 1}),
    tq27::testing::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Tab, ScreenModelCases,
    ::testing::Values(
        ScreenCase{"PastTheColumnContinuesAtThatColumnOfTheNextRow",
                   [](ScreenModel& s) {
                     // The cursor is at column 30, already past 25, so the tab takes a line end
                     // and writes 24 blanks before "y" at column 25.
                     s.print(text('x', 29));
                     s.tab(25);
                     s.print("y");
                   },
                   {{1, text('x', 29)}, {2, text(' ', 24) + "y"}},
                   2, 26},
        ScreenCase{"BeforeTheColumnBlanksOverwriteUpToIt",
                   [](ScreenModel& s) {
                     // Columns 5 to 9 are overwritten with blanks and "y" replaces column 10; the
                     // ten characters from column 11 on survive.
                     s.print(text('x', 20));
                     s.locate(1, 5);
                     s.tab(10);
                     s.print("y");
                   },
                   {{1, "xxxx     y" + text('x', 10)}},
                   1, 11},
        ScreenCase{"AtTheColumnWritesNothing",
                   [](ScreenModel& s) {
                     // The cursor is what decides this case: if being at the column counted as
                     // past it, the tab would end on row 2.
                     s.locate(1, 10);
                     s.tab(10);
                   },
                   {{1, ""}},
                   1, 10}),
    tq27::testing::CaseName());

// One call that must be refused. It runs with the band at rows 3 to 20 and the cursor at row 5,
// column 7, so its arguments are chosen against those values.
struct LimitCase {
  const char* name;
  std::function<void(ScreenModel&)> call;
  friend void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }
};

class OutsideLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(OutsideLimits, IsAnIllegalFunctionCallAndChangesNothing) {
  ScreenModel screen;
  // The band comes first, because view_rows moves the cursor to the band's top. Neither setting is
  // a starting value, so a refused call that reset or half-applied something would show below.
  screen.view_rows(3, 20);
  screen.locate(5, 7);
  try {
    GetParam().call(screen);
    // Reached only if the call returned normally; FAIL leaves the test body, so the state checks
    // below are skipped.
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::illegal_function_call);
    EXPECT_STREQ(failure.what(), "Illegal function call");
  }
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_column(), 7);
  EXPECT_EQ(screen.band_top(), 3);
  EXPECT_EQ(screen.band_bottom(), 20);
}

// Rows 2 and 21 lie on the screen but just outside the band of 3 to 20; rows 0 and 26 lie off the
// screen altogether. The column cases use row 5, which is valid, so only the column can be the
// cause.
INSTANTIATE_TEST_SUITE_P(
    Console, OutsideLimits,
    ::testing::Values(LimitCase{"LocateRowAboveTheBand", [](ScreenModel& s) { s.locate(2, 1); }},
                      LimitCase{"LocateRowBelowTheBand", [](ScreenModel& s) { s.locate(21, 1); }},
                      LimitCase{"LocateRow0", [](ScreenModel& s) { s.locate(0, 1); }},
                      LimitCase{"LocateRow26", [](ScreenModel& s) { s.locate(26, 1); }},
                      LimitCase{"LocateColumn0", [](ScreenModel& s) { s.locate(5, 0); }},
                      LimitCase{"LocateColumn81", [](ScreenModel& s) { s.locate(5, 81); }},
                      LimitCase{"ViewRowsTop0", [](ScreenModel& s) { s.view_rows(0, 5); }},
                      LimitCase{"ViewRowsBottom26", [](ScreenModel& s) { s.view_rows(1, 26); }},
                      LimitCase{"ViewRowsUpsideDown", [](ScreenModel& s) { s.view_rows(9, 8); }}),
    tq27::testing::CaseName());

// Row 21 is refused under this same band, so row 25 is exempt from the band check. Column 80 is
// the last one accepted.
TEST(ScreenModel, Row25CanBeLocatedFromAnyBand) {
  ScreenModel screen;
  screen.view_rows(3, 20);
  screen.locate(25, 80);
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_column(), 80);
}

TEST(ScreenModel, ClearKeepsTheBand) {
  ScreenModel screen;
  screen.view_rows(21, 24);
  screen.clear();
  EXPECT_EQ(screen.band_top(), 21);
  EXPECT_EQ(screen.band_bottom(), 24);
}

// The 81 characters fill row 2 and put one on row 3. The first erase removes that one; the second
// steps back to row 2 and blanks column 80, leaving 79 characters and the cursor on the blanked
// column.
TEST(ScreenModel, EraseBackStepsOverTheRowStartAndStopsAtTheBandTop) {
  ScreenModel screen;
  screen.view_rows(2, 24);
  screen.print(text('x', 81));  // one character on row 3
  screen.erase_back();
  screen.erase_back();
  EXPECT_EQ(trimmed_row(screen, 2), text('x', 79));
  EXPECT_EQ(trimmed_row(screen, 3), "");
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 80);

  // At the band's top left there is nothing before the cursor within the band, so the call leaves
  // it in place rather than moving to row 1.
  screen.locate(2, 1);
  screen.erase_back();
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// The changes build on one another on one screen. Moving the cursor alone must count, and so must
// the last tab, which writes blanks over cells that are already blank.
TEST(ScreenModel, EveryChangeMovesTheGeneration) {
  ScreenModel screen;
  const std::function<void(ScreenModel&)> changes[] = {
      [](ScreenModel& s) { s.print("x"); },      [](ScreenModel& s) { s.locate(3, 3); },
      [](ScreenModel& s) { s.print_line(); },    [](ScreenModel& s) { s.clear(); },
      [](ScreenModel& s) { s.view_rows(2, 9); }, [](ScreenModel& s) { s.tab(20); },
  };
  for (const auto& change : changes) {
    // Read again for each change, so every single call has to raise the number by itself.
    const auto before = screen.generation();
    change(screen);
    EXPECT_GT(screen.generation(), before);
  }
}

TEST(ScreenModel, KeepsEveryByteAsItsCodeWithoutInterpretingIt) {
  ScreenModel screen;
  // The explicit length 6 keeps the zero byte and the one after it.
  screen.print(std::string("\x07\x0A\x0D\x1B\x00\xFF", 6));
  EXPECT_EQ(screen.cell(1, 1), 0x07);
  EXPECT_EQ(screen.cell(1, 2), 0x0A);
  EXPECT_EQ(screen.cell(1, 3), 0x0D);
  EXPECT_EQ(screen.cell(1, 4), 0x1B);
  EXPECT_EQ(screen.cell(1, 5), 0x00);
  // This holds only if cell gives an unsigned code; a signed char would come back as -1.
  EXPECT_EQ(screen.cell(1, 6), 0xFF);
  // Six bytes take six columns, so neither 0x0A nor 0x0D moved the cursor as a control code would.
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 7);
}

}  // namespace
}  // namespace tq27
