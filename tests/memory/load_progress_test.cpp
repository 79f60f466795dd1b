// Loading PVN440.MEM into the radio: what goes on the line, in what order and how far apart,
// the progress row after each write, and the closing texts.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "memory/load_memories.h"
#include "memory/load_fixture.h"
#include "support/case_names.h"
#include "support/terminal_keys.h"

namespace tq27 {
namespace {

using testing::LoadFixture;
using testing::radio_fields;
using testing::row;
using testing::saved_file;
using testing::trimmed;
using testing::with_line;

// The mode digit (character 18) of line `line` changed.
std::vector<std::string> with_mode(std::vector<std::string> fields, int line, char digit) {
  fields.at(static_cast<std::size_t>(line - 1)).at(17) = digit;
  return fields;
}

const std::string zeros = "0000000000000    ;";

// A radio whose channels were never stored answers each with an all-zero frequency, mode 0.
std::vector<std::string> empty_channel_fields() {
  std::vector<std::string> fields;
  for (int c = 0; c < 100; ++c) fields.push_back("MR0 " + testing::two_digits(c) + zeros);
  for (int c = 90; c < 100; ++c) fields.push_back("MR1 " + testing::two_digits(c) + zeros);
  return fields;
}

const std::string receive_indent(19, ' ');
const std::string transmit_indent(14, ' ');
const std::string lines_label = "\xC4\xC4\xC4";

struct ProgressCase {
  const char* name;
  std::vector<std::string> fields;
  // Row 15 (trailing blanks dropped) as it stands when the pause after write n (0-109) begins.
  std::map<int, std::string> rows;
  friend void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.name; }
};

const std::vector<ProgressCase> progress_cases = {
    {"CompleteFields",
     radio_fields(),
     {{0, receive_indent + "Memory Channel 00    03.500.00   LSB"},
      {1, receive_indent + "Memory Channel 01    03.750.01   USB"},
      {99, receive_indent + "Memory Channel 99    28.250.99    FM"},
      {100, transmit_indent + "Transmit Memory Channel 90    07.090.00    CW"},
      {109, transmit_indent + "Transmit Memory Channel 99    07.099.00    CW"}}},
    {"SavedWithoutRadio",
     std::vector<std::string>(110, ""),
     {{0, receive_indent + "Memory Channel     .."},
      {99, receive_indent + "Memory Channel     .."},
      {100, transmit_indent + "Transmit Memory Channel     .."},
      {109, transmit_indent + "Transmit Memory Channel     .."}}},
    // An unknown digit on line 1 leaves the label empty; later it repeats the label before.
    {"ModeSevenOnLineOne",
     with_mode(with_mode(radio_fields(), 1, '7'), 3, '7'),
     {{0, receive_indent + "Memory Channel 00    03.500.00"},
      {1, receive_indent + "Memory Channel 01    03.750.01   USB"},
      {2, receive_indent + "Memory Channel 02    04.000.02   USB"}}},
    // The label carries from the last receive line into the transmit lines.
    {"ModeSevenOnLine101",
     with_mode(radio_fields(), 101, '7'),
     {{100, transmit_indent + "Transmit Memory Channel 90    07.090.00    FM"},
      {101, transmit_indent + "Transmit Memory Channel 91    07.091.00    CW"}}},
    {"ModeZeroShowsLines",
     with_mode(with_mode(radio_fields(), 1, '0'), 2, '9'),
     {{0, receive_indent + "Memory Channel 00    03.500.00   " + lines_label},
      {1, receive_indent + "Memory Channel 01    03.750.01   " + lines_label}}},
    // An empty field (a channel a silent radio left) has no character 18 and leaves the
    // label too, and its shorter row leaves the tail of the longer one before it.
    {"ShortRowLeavesTheTailOfTheLongerOne",
     with_line(radio_fields(), 2, ""),
     {{1, receive_indent + "Memory Channel     ..   LSB.00   LSB"}}},
    {"TransmitRowCoversOnlyAsFarAsItReaches",
     with_line(radio_fields(), 101, ""),
     {{100, transmit_indent + "Transmit Memory Channel     ..    FM   FM"}}},
    // What a radio answers for channels never stored: all-zero frequency, mode "0".
    {"EmptyChannelsOfARadio",
     empty_channel_fields(),
     {{0, receive_indent + "Memory Channel 00    00.000.00   " + lines_label},
      {109, transmit_indent + "Transmit Memory Channel 99    00.000.00   " + lines_label}}},
};

class LoadProgress : public LoadFixture, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LoadProgress, SendsEveryFieldAndShowsIt) {
  const ProgressCase& c = GetParam();
  write_memory_file(saved_file(c.fields));
  terminal.type("k");
  load_memories(console, screen_line());

  // One write per field: "MW", characters 3-24 of the field, a ";" where they have none
  // (these fields have none before their end), the line end.
  std::vector<std::string> expected;
  for (const auto& field : c.fields) {
    std::string payload = field.size() > 2 ? field.substr(2, 22) : "";
    if (payload.find(';') == std::string::npos) payload += ';';
    expected.push_back("MW" + payload + "\r");
  }
  EXPECT_EQ(writes(), expected);
  ASSERT_EQ(rows_at_pause.size(), 110u);
  for (const auto& [pause, text] : c.rows) {
    EXPECT_EQ(trimmed(rows_at_pause.at(static_cast<std::size_t>(pause))), text)
        << "after write " << pause;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LoadProgress, ::testing::ValuesIn(progress_cases),
                         tq27::testing::CaseName());

TEST_F(LoadFixture, OpensWithOneStopBitThenWritesAndPausesInTurn) {
  const auto fields = radio_fields();
  write_memory_file(saved_file(fields));
  terminal.type("k");
  load_memories(console, screen_line());

  std::vector<std::string> expected = {"open /dev/fake-com2 4800,n,8,1"};
  const std::string pause =
      "sleep 250000";
  for (const auto& field : fields) {
    expected.push_back("write MW" + field.substr(2, 22) + "\r");
    expected.push_back(pause);
  }
  expected.push_back("close");
  EXPECT_EQ(link_events(), expected);
  // Characters 1-2 and everything from 25 on are never sent.
  EXPECT_EQ(writes().front(), "MW0 000000350000010    ;\r");
  EXPECT_EQ(writes().at(100), "MW1 900000709000030    ;\r");
}

// Each empty field is still one command of its own, closed by its ";".
TEST_F(LoadFixture, SavedWithoutRadioSendsAnEmptyWrite110Times) {
  // The file the pages save when no radio answered: 110 lines of two double quotes.
  std::string file;
  for (int line = 0; line < 110; ++line) file += "\"\"\r\n";
  ASSERT_EQ(file.size(), 440u);
  write_memory_file(file);
  terminal.type("k");
  load_memories(console, screen_line());
  EXPECT_EQ(wire->written, [] {
    std::string all;
    for (int i = 0; i < 110; ++i) all += "MW;\r";
    return all;
  }());
}

TEST_F(LoadFixture, LinesAfterThe110thAreNeverSent) {
  auto fields = radio_fields();
  fields.push_back("MR0 55EXTRA");
  write_memory_file(saved_file(fields) + "garbage without a line end");
  terminal.type("k");
  load_memories(console, screen_line());
  EXPECT_EQ(writes().size(), 110u);
  EXPECT_EQ(wire->written.find("EXTRA"), std::string::npos);
}

TEST_F(LoadFixture, FieldsNeedNotBeOneALine) {
  // The reader takes fields, not lines: commas part them as well as line ends.
  std::string file;
  for (const std::string& field : radio_fields()) file += "\"" + field + "\",";
  write_memory_file(file);
  terminal.type("k");
  load_memories(console, screen_line());
  ASSERT_EQ(writes().size(), 110u);
  EXPECT_EQ(writes().at(7), "MW" + radio_fields()[7].substr(2) + "\r");
}

TEST_F(LoadFixture, ClosingTextsStandAtRows18And19AndWaitForAKey) {
  write_memory_file(saved_file(radio_fields()));
  // No key comes: the wait ends the test there, with the screen as the operator sees it.
  EXPECT_THROW(load_memories(console, screen_line()), Terminated);
  EXPECT_EQ(trimmed(row(console, 15)), std::string(14, ' ') +
                                           "Transmit Memory Channel 99    07.099.00    CW");
  EXPECT_EQ(trimmed(row(console, 18)),
            std::string(14, ' ') + "Memories are now loaded into the radio");
  EXPECT_EQ(trimmed(row(console, 19)), std::string(16, ' ') + "Press Any Key to Continue");
  for (int r : {1, 14, 16, 17, 20, 24, 25}) {
    EXPECT_EQ(trimmed(row(console, r)), "") << "row " << r;
  }
  // The link was closed before the wait.
  EXPECT_EQ(link_events().back(), "close");
}

TEST_F(LoadFixture, KeyTypedDuringTheWritesEndsTheWaitAndTheScreenIsCleared) {
  write_memory_file(saved_file(radio_fields()));
  draw_menu();
  terminal.type(testing::terminal_keys::f1);  // any key, an extended one too
  load_memories(console, screen_line());
  EXPECT_TRUE(screen_blank());
  terminal.end_on_empty_poll = false;
  EXPECT_EQ(console.poll_key(), "");  // that one key was taken, nothing else
}

}  // namespace
}  // namespace tq27
