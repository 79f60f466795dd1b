#include "status/status_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "status/status_fields.h"
#include "support/fake_terminal.h"

namespace tq27 {
namespace {

using testing::FakeTerminal;

// A row of the box built from its join columns: `left` at column 4, `right` at 73, `join` at
// each join column and `fill` between.
std::string box_row(char left, char fill, char join, char right, const std::vector<int>& joins) {
  std::string row(80, ' ');
  for (int column = 5; column <= 72; ++column) row[column - 1] = fill;
  for (int column : joins) row[column - 1] = join;
  row[3] = left;
  row[72] = right;
  return row;
}

std::string with_text(std::string row, int column, const std::string& text) {
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

const std::vector<int> upper_joins = {17, 26, 36, 44};
const std::vector<int> lower_joins = {14, 21, 35, 49};

std::vector<std::string> expected_screen() {
  const std::string blank(80, ' ');
  std::vector<std::string> rows(26, blank);  // rows[1] .. rows[25]
  rows[4] = box_row('\xC9', '\xCD', '\xCD', '\xBB', {});
  rows[5] = with_text(with_text(box_row('\xBA', ' ', ' ', '\xBA', {}), 8, "Kenwood TS-440S"), 32,
                      "TQ-27");
  rows[6] = box_row('\xCC', '\xCD', '\xD1', '\xB9', upper_joins);
  rows[7] = with_text(with_text(box_row('\xBA', ' ', '\xB3', '\xBA', upper_joins), 6, "Frequency"),
                      20, "Mode");
  rows[8] = box_row('\xC7', '\xC4', '\xC5', '\xB6', upper_joins);
  rows[9] = box_row('\xBA', ' ', '\xB3', '\xBA', upper_joins);
  rows[10] = box_row('\xCC', '\xCD', '\xCF', '\xB9', upper_joins);
  rows[11] = box_row('\xCC', '\xCD', '\xD1', '\xB9', lower_joins);
  std::string header = box_row('\xBA', ' ', '\xB3', '\xBA', lower_joins);
  header = with_text(header, 6, "VFO/MEM");
  header = with_text(header, 16, "M-Ch");
  header = with_text(header, 25, "VFO A");
  header = with_text(header, 40, "VFO B");
  rows[12] = with_text(header, 57, "MEMORY");
  rows[13] = box_row('\xC7', '\xC4', '\xC5', '\xB6', lower_joins);
  rows[14] = box_row('\xBA', ' ', '\xB3', '\xBA', lower_joins);
  rows[15] = box_row('\xC8', '\xCD', '\xCF', '\xBC', lower_joins);
  rows[18] = with_text(blank, 1,
                       " F1 - Change Frequency   F2 - Change Mode   F3 - Toggle Split   F4 - "
                       "VFO/Memory");
  rows[20] = with_text(blank, 30, "Alt X for Main Menu");
  return rows;
}

class StatusScreenTest : public ::testing::Test {
 protected:
  FakeTerminal terminal;
  Console console{terminal};
};

TEST_F(StatusScreenTest, DrawsEveryRowOfTheFrameAndTheHelp) {
  draw_status_screen(console);
  const std::vector<std::string> expected = expected_screen();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(console.screen().row_text(r), expected[static_cast<std::size_t>(r)]) << "row " << r;
  }
  EXPECT_EQ(console.screen().cursor_row(), 21);
  EXPECT_EQ(console.screen().cursor_column(), 1);
}

TEST_F(StatusScreenTest, ReplacesWhateverTheScreenHeldBefore) {
  // What the main menu or an earlier run left, in both bands a screen may be left in.
  for (int r = 1; r <= 24; ++r) {
    console.locate(r, 1);
    console.print(std::string(80, 'x'));
  }
  console.view_all();
  console.locate(25, 1);
  console.print(std::string(79, 'y'));
  draw_status_screen(console);
  const std::vector<std::string> expected = expected_screen();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(console.screen().row_text(r), expected[static_cast<std::size_t>(r)]) << "row " << r;
  }
}

// The fields the poll cycle writes lie in the blanks of their cells, apart from each other,
// so that no write touches a frame character, a header or another field.
TEST_F(StatusScreenTest, EveryFieldStandsInBlanksOfItsCell) {
  draw_status_screen(console);
  int field_cells = 0;
  for (const FieldPlace& place : status_fields) {
    SCOPED_TRACE(place.shows);
    const std::string row = console.screen().row_text(place.row);
    EXPECT_EQ(row.substr(static_cast<std::size_t>(place.column - 1),
                         static_cast<std::size_t>(place.width)),
              std::string(static_cast<std::size_t>(place.width), ' '));
    field_cells += place.width;
  }
  int cells_in_a_field = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) cells_in_a_field += in_status_field(r, c) ? 1 : 0;
  }
  EXPECT_EQ(cells_in_a_field, field_cells);
}

}  // namespace
}  // namespace tq27
