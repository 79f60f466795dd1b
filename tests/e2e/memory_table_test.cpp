// The channel table end to end: a simulated radio read out and saved by tq27, the file
// exported by tq27-mem, two channels edited in the CSV, imported, and loaded into a radio
// that held the same channels: exactly those two change on the radio.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/crlf_lines.h"

namespace tq27::e2e {
namespace {

// Replaces one cell's text on the row of a channel, as a spreadsheet edit would.
bool edit_cell(std::string& csv, const std::string& location, const std::string& old_text,
               const std::string& new_text) {
  const std::size_t row = csv.find("\r\n" + location + ",");
  if (row == std::string::npos) return false;
  const std::size_t row_end = csv.find("\r\n", row + 2);
  const std::size_t cell = csv.find("," + old_text + ",", row);
  if (cell == std::string::npos || cell > row_end) return false;
  csv.replace(cell + 1, old_text.size(), new_text);
  return true;
}

TEST(MemoryTable, AChannelEditedInTheCsvReachesTheRadio) {
  TempDir folder;
  const std::string tool = memory_tool_binary();
  SessionOptions options;
  options.workdir = folder.path();

  // Read the radio and save its channels.
  {
    Simulator radio({"--dump", folder.file("radio-a.dump")});
    TerminalSession session(program_command(), program_options(radio, options));
    ASSERT_TRUE(start_program_at_menu(session));
    ASSERT_TRUE(read_out_and_save(session));
    ASSERT_TRUE(end_program_at_menu(session));
    ASSERT_EQ(radio.stop(), 0);
  }
  const std::string saved = read_file(folder.file("PVN440.MEM"));
  const std::string radio_before = read_file(folder.file("radio-a.dump"));
  ASSERT_EQ(saved, radio_before);

  // Export, and import unchanged: the same file byte for byte.
  CommandResult run = run_command({tool, "export", "-o", "channels.csv"}, folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  run = run_command({tool, "import", "channels.csv", "-o", "UNCHANGED.MEM"}, folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(folder.file("UNCHANGED.MEM")), saved);

  // Channel 15 moves up 5 kHz; split channel 91 transmits 10 kHz higher.
  std::string csv = read_file(folder.file("channels.csv"));
  ASSERT_TRUE(edit_cell(csv, "15", "14.250000", "14.255000")) << csv;
  ASSERT_TRUE(edit_cell(csv, "91", "7.150000", "7.160000")) << csv;
  write_file(folder.file("channels.csv"), csv);
  run = run_command({tool, "import", "channels.csv"}, folder.path());
  ASSERT_EQ(run.status, 0) << run.err;

  // Load it into a radio that holds what the first one held.
  Simulator radio({"--memory", folder.file("radio-a.dump"), "--dump", folder.file("radio-b.dump")});
  {
    TerminalSession session(program_command(), program_options(radio, options));
    ASSERT_TRUE(start_program_at_menu(session));
    session.key("M-l");
    ASSERT_TRUE(session.wait_for("Press Any Key to Continue", 90s));
    session.type("k");
    ASSERT_TRUE(session.wait_gone("Press Any Key to Continue"));
    ASSERT_TRUE(end_program_at_menu(session));
  }
  ASSERT_EQ(radio.stop(), 0);

  const std::vector<std::string> before = testing::crlf_lines(radio_before);
  const std::vector<std::string> after =
      testing::crlf_lines(read_file(folder.file("radio-b.dump")));
  ASSERT_EQ(before.size(), 110u);
  ASSERT_EQ(after.size(), 110u);
  for (std::size_t line = 0; line < before.size(); ++line) {
    if (line == 15) {
      EXPECT_EQ(after[line], "\"MR0 150001425500020    ;\"");
    } else if (line == 101) {
      EXPECT_EQ(after[line], "\"MR1 910000716000010    ;\"");
    } else {
      EXPECT_EQ(after[line], before[line]) << "line " << line + 1 << " changed";
    }
  }
}

TEST(MemoryTable, ABadCsvWritesNothingAndExitsOne) {
  TempDir folder;
  write_file(folder.file("PVN440.MEM"), "\"old\"\r\n");
  write_file(folder.file("bad.csv"), "Location,Frequency,Mode\r\n3,7.03,CW\r\n3,7.05,CW\r\n");
  const CommandResult run =
      run_command({memory_tool_binary(), "import", "bad.csv"}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tq27-mem: bad.csv: line 3, column 1 (Location): Location 3 again; line 2 has it\n"
            "tq27-mem: nothing written\n");
  EXPECT_EQ(read_file(folder.file("PVN440.MEM")), "\"old\"\r\n");
}

}  // namespace
}  // namespace tq27::e2e
