// The three memory pages as they stand on the screen, for a radio with every channel in use,
// for no radio at all, and for the split page's empty and zero-transmit channels.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "memory/memory_bank.h"
#include "memory/memory_fixture.h"
#include "memory/memory_pages.h"

namespace tq27 {
namespace {

using memory_testing::full_bank;
using memory_testing::lines3;
using memory_testing::memory_answer;
using memory_testing::row_with;
using memory_testing::silent_bank;

// Draws a memory page through a Console on a fake terminal and compares screen rows with text
// built here. A test first shapes its bank, by overwriting answers or swapping in silent_bank(),
// then usually calls the fixture's draw(), which fills the screen with marks before the page is
// drawn over them. Rows are numbered from 1 and compared at their full 80 columns, so padding and
// gaps count as much as the text. The bank is passed to the page as changeable state, and the
// split page test reads it back afterwards.
const std::string blank(80, ' ');
const std::string header =
    "CH  Frequency  Mode       CH  Frequency  Mode       CH  Frequency  Mode";
const std::string save_line = "Alt S  Save All Memories to Disk";
const std::string exit_line = "Alt X Exit to Main Menu";
// As wide as one frequency such as 14.290.00, so a dashed split row keeps its columns in line.
const std::string dashes9(9, '\xC4');
// Spans a frequency, the gap and the mode label: 9 + 2 + 3 columns.
const std::string dashes14(14, '\xC4');

class MemoryPageLayout : public ::testing::Test {
 protected:
  std::string row(int r) const { return console.screen().row_text(r); }
  // Both ends are inclusive. A row that differs does not stop the loop, so one run reports each
  // bad row by number.
  void expect_blank(int first, int last) const {
    for (int r = first; r <= last; ++r) EXPECT_EQ(row(r), blank) << "row " << r;
  }
  // Scribbles over the whole screen first, so a page that leaves anything standing shows it.
  void draw(MemoryPage page) {
    for (int r = 1; r <= 24; ++r) {
      console.locate(r, 1);
      console.print(std::string(80, '#'));
    }
    // The bottom row gets 79 marks, so its column 80 is the one cell left unmarked.
    console.locate(25, 1);
    console.print(std::string(79, '#'));
    draw_memory_page(console, bank, page);
  }

  // Must stay declared before console, which is constructed from it; members are built in
  // declaration order. GoogleTest makes a new fixture for each test, so changes to the bank do not
  // carry over.
  testing::FakeTerminal terminal;
  Console console{terminal};
  MemoryBank bank = full_bank();
};

TEST_F(MemoryPageLayout, FirstPageWithEveryChannelInUse) {
  // An empty channel keeps its place: its dashes fill the same 14 columns.
  bank.receive_answer[1] = memory_answer('0', 1, "00000000000", '0');
  // The label is stored apart from the answer, so replacing the answer means working it out again.
  bank.mode_label[1] = memory_mode_label(bank.receive_answer[1]);
  draw(MemoryPage::page_00_44);

  expect_blank(1, 1);
  EXPECT_EQ(row(2), row_with(1, header));
  expect_blank(3, 4);
  EXPECT_EQ(row(5), "00  14.200.00  USB        01  " + dashes14 +
                        "        02  14.202.20  USB          ");
  EXPECT_EQ(row(6), "03  14.203.30  USB        04  14.204.40  USB        05  14.205.50  USB  "
                    "        ");
  EXPECT_EQ(row(19), "42  14.242.20  USB        43  14.243.30  USB        44  14.244.40  USB  "
                     "        ");
  // Three channels to a row from row 5: row 7 starts at 3 * (7 - 5) = 06 and row 18 at 39. Entries
  // are 26 columns wide, so three take 78 and two spaces finish the row.
  for (int r = 7; r <= 18; ++r) {
    const int first = 3 * (r - 5);
    EXPECT_EQ(row(r), channel_entry(bank, first) + channel_entry(bank, first + 1) +
                          channel_entry(bank, first + 2) + "  ")
        << "row " << r;
  }
  expect_blank(20, 20);
  EXPECT_EQ(row(21), row_with(18, "\x18 Split Memories    \x19 Memories 45 to 89"));
  EXPECT_EQ(row(22), row_with(21, save_line));
  EXPECT_EQ(row(23), row_with(21, exit_line));
  expect_blank(24, 25);
  EXPECT_EQ(console.screen().cursor_row(), 24);
  EXPECT_EQ(console.screen().cursor_column(), 1);
}

TEST_F(MemoryPageLayout, SecondPageWithEveryChannelInUse) {
  draw(MemoryPage::page_45_89);
  EXPECT_EQ(row(2), row_with(1, header));
  EXPECT_EQ(row(5), "45  14.245.50  USB        46  14.246.60  USB        47  14.247.70  USB  "
                    "        ");
  // Fifteen rows of three hold the 45 channels, so row 19 starts at 45 + 3 * 14 = 87.
  EXPECT_EQ(row(19), "87  14.287.70  USB        88  14.288.80  USB        89  14.289.90  USB  "
                     "        ");
  expect_blank(20, 20);
  EXPECT_EQ(row(21), row_with(18, "\x18 Memories 00 to 44    \x19 Split Memories"));
  EXPECT_EQ(row(22), row_with(21, save_line));
  EXPECT_EQ(row(23), row_with(21, exit_line));
  expect_blank(24, 25);
}

TEST_F(MemoryPageLayout, ChannelPagesWithNoRadioStandFourToARow) {
  bank = silent_bank();
  // Two dots replace the nine-column frequency, making an entry 19 columns wide; four take 76, and
  // four spaces finish the row.
  const auto empty_entry = [](const std::string& channel) {
    return channel + "  ..  " + lines3 + "        ";
  };
  draw(MemoryPage::page_00_44);
  EXPECT_EQ(row(2), row_with(1, header));
  EXPECT_EQ(row(5), empty_entry("00") + empty_entry("01") + empty_entry("02") +
                        empty_entry("03") + "    ");
  EXPECT_EQ(row(15), empty_entry("40") + empty_entry("41") + empty_entry("42") +
                         empty_entry("43") + "    ");
  // Eleven rows of four hold 44 channels, leaving the last one alone on row 16. The key lines
  // stand three rows higher than with a full bank.
  EXPECT_EQ(row(16), row_with(1, empty_entry("44")));
  expect_blank(17, 17);
  EXPECT_EQ(row(18), row_with(18, "\x18 Split Memories    \x19 Memories 45 to 89"));
  EXPECT_EQ(row(19), row_with(21, save_line));
  EXPECT_EQ(row(20), row_with(21, exit_line));
  expect_blank(21, 25);

  // draw() marks the screen again, so text left from the first page cannot satisfy these checks.
  draw(MemoryPage::page_45_89);
  EXPECT_EQ(row(5), empty_entry("45") + empty_entry("46") + empty_entry("47") +
                        empty_entry("48") + "    ");
  EXPECT_EQ(row(16), row_with(1, empty_entry("89")));
  EXPECT_EQ(row(18), row_with(18, "\x18 Memories 00 to 44    \x19 Split Memories"));
  expect_blank(21, 25);
}

TEST_F(MemoryPageLayout, SplitPageWithEmptyAndZeroTransmitChannels) {
  // 93: an empty channel (the radio keeps a mode digit in it); 95: a live receive frequency
  // beside a zero transmit one; 97: an empty receive frequency beside a live transmit one.
  bank.receive_answer[93] = memory_answer('0', 93, "00000000000", '2');
  bank.mode_label[93] = memory_mode_label(bank.receive_answer[93]);
  // Only the transmit side changes, so the label taken from the receive answer still holds.
  bank.transmit_answer_of(95) = memory_answer('1', 95, "00000000000", '0');
  bank.receive_answer[97] = memory_answer('0', 97, "00000000000", '0');
  bank.mode_label[97] = memory_mode_label(bank.receive_answer[97]);
  // Makes sure the label starts as something other than lines, or the check after drawing would
  // prove nothing.
  ASSERT_EQ(bank.mode_label[93], "USB");
  draw(MemoryPage::split_page);

  expect_blank(1, 1);
  EXPECT_EQ(row(2), row_with(25, "Split Frequency Memory Channels"));
  expect_blank(3, 3);
  EXPECT_EQ(row(4), row_with(28, "Recieve       Transmit"));
  expect_blank(5, 5);
  EXPECT_EQ(row(6), row_with(22, " 90   14.290.00    14.390.00  USB"));
  EXPECT_EQ(row(9), row_with(22, " 93   " + dashes9 + "    " + dashes9 + "  " + lines3));
  // The receive frequency decides whether a channel counts as empty: 95 shows its zero transmit
  // frequency as digits, while 97 gets dashes on both sides despite a live transmit one.
  EXPECT_EQ(row(11), row_with(22, " 95   14.295.50    00.000.00  USB"));
  EXPECT_EQ(row(13), row_with(22, " 97   " + dashes9 + "    " + dashes9 + "  " + lines3));
  EXPECT_EQ(row(15), row_with(22, " 99   14.299.90    14.399.90  USB"));
  expect_blank(16, 17);
  // The pages form a ring: down from here returns to 00 to 44, whose up arrow leads back here.
  EXPECT_EQ(row(18), row_with(18, "\x18 Memories  45 to 89   \x19 Memories 00 to 44"));
  EXPECT_EQ(row(19), row_with(21, save_line));
  EXPECT_EQ(row(20), row_with(21, exit_line));
  expect_blank(21, 25);
  // The page rewrites the label it showed for the empty channel, and only that one.
  EXPECT_EQ(bank.mode_label[93], lines3);
  EXPECT_EQ(bank.mode_label[95], "USB");
}

TEST_F(MemoryPageLayout, SplitPageWithNoRadioShowsDotsCloseTogether) {
  bank = silent_bank();
  draw(MemoryPage::split_page);
  for (int r = 6; r <= 15; ++r) {
    // Row 6 is channel 84 + 6 = 90 and row 15 is 99. The short dots pull the later columns left.
    EXPECT_EQ(row(r), row_with(22, " " + std::to_string(84 + r) + "   ..    ..  " + lines3))
        << "row " << r;
  }
  EXPECT_EQ(row(18), row_with(18, "\x18 Memories  45 to 89   \x19 Memories 00 to 44"));
  expect_blank(21, 25);
}

TEST_F(MemoryPageLayout, SplitPageUsesTheWholeScreenAsItsBand) {
  console.view_rows(21, 24);
  // Called directly rather than through draw(), so the page meets the narrowed band with no
  // marking in between. The title on row 2 lies outside rows 21 to 24.
  draw_memory_page(console, bank, MemoryPage::split_page);
  EXPECT_EQ(console.screen().band_top(), 1);
  EXPECT_EQ(console.screen().band_bottom(), 25);
  EXPECT_EQ(row(2), row_with(25, "Split Frequency Memory Channels"));
}

}  // namespace
}  // namespace tq27
