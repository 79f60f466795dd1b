// Loading memories end to end: channels saved from one simulated radio, loaded into a second
// that started with other contents, leave both radios holding the same 110 channels; the
// loads that end in the report; the backup a save keeps.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/crlf_lines.h"

namespace tq27::e2e {
namespace {

// The answers of a memory file's lines (each a double quote, the answer, a double quote,
// CR LF), or nothing when the file is not in that shape.
std::vector<std::string> saved_answers(const std::string& file) {
  if (!file.empty() && !file.ends_with("\r\n")) return {};
  std::vector<std::string> answers;
  for (const std::string& line : testing::crlf_lines(file)) {
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') return {};
    answers.push_back(line.substr(1, line.size() - 2));
  }
  return answers;
}

std::string two_digits(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

// Contents that no radio starts with: every channel in the 15 m band, FM; the split channels
// transmit in the 10 m band.
std::string other_memory_file() {
  std::string file;
  for (int c = 0; c < 100; ++c) {
    file += "\"MR0 " + two_digits(c) + "00021" + two_digits(c) + "0000" + "40    ;\"\r\n";
  }
  for (int c = 90; c < 100; ++c) {
    file += "\"MR1 " + two_digits(c) + "00028" + two_digits(c) + "0000" + "40    ;\"\r\n";
  }
  return file;
}

SessionOptions in_folder(const Simulator& sim, const TempDir& folder) {
  SessionOptions options;
  options.workdir = folder.path();
  return program_options(sim, options);
}

// The report drops keys typed during its short pause; keys are typed until one is taken.
void answer_report(TerminalSession& session) {
  for (int attempt = 0; attempt < 20 && !session.has_exited(); ++attempt) {
    session.type("k");
    if (session.wait_exit(500ms)) break;
  }
  EXPECT_EQ(session.wait_exit(), 1);
}

TEST(LoadMemories, SavedFromOneRadioLoadsIntoAnother) {
  TempDir folder;
  const std::string memory_file = folder.file("PVN440.MEM");

  // Radio A: read its memories and save them.
  std::string dump_a;
  {
    Simulator radio_a({"--dump", folder.file("radio-a.dump")});
    TerminalSession session(program_command(), in_folder(radio_a, folder));
    ASSERT_TRUE(start_program_at_menu(session));
    ASSERT_TRUE(read_out_and_save(session));
    ASSERT_TRUE(end_program_at_menu(session));
    ASSERT_EQ(radio_a.stop(), 0);
    dump_a = read_file(folder.file("radio-a.dump"));
  }
  const std::string saved = read_file(memory_file);
  const std::vector<std::string> answers = saved_answers(saved);
  ASSERT_EQ(answers.size(), 110u) << "PVN440.MEM is not 110 quoted lines";
  EXPECT_EQ(saved, dump_a) << "the read-out did not take every channel whole";

  // Radio B starts with other contents.
  const std::string other = other_memory_file();
  ASSERT_NE(other, saved);
  write_file(folder.file("other.mem"), other);
  Simulator radio_b({"--memory", folder.file("other.mem"), "--dump", folder.file("radio-b.dump")});
  TerminalSession session(program_command(), in_folder(radio_b, folder));
  ASSERT_TRUE(start_program_at_menu(session));
  const std::size_t before_load = radio_b.received().size();
  session.key("M-l");
  // 110 writes, 250 ms apart.
  ASSERT_TRUE(session.wait_for("Press Any Key to Continue", 90s));
  EXPECT_EQ(session.row(15).substr(0, 44),
            std::string(14, ' ') + "Transmit Memory Channel " + answers[109].substr(4, 2) + "    ");
  EXPECT_EQ(session.row(18), std::string(14, ' ') + "Memories are now loaded into the radio");
  EXPECT_EQ(session.row(19), std::string(16, ' ') + "Press Any Key to Continue");
  for (int r : {1, 10, 14, 16, 17, 20, 23}) EXPECT_EQ(session.row(r), "") << "row " << r;
  session.type("k");
  ASSERT_TRUE(session.wait_gone("Press Any Key to Continue"));
  ASSERT_TRUE(end_program_at_menu(session));
  ASSERT_EQ(radio_b.stop(), 0);

  // On the line: "MW" and characters 3-24 of each line, a carriage return, nothing else.
  std::string writes;
  for (const std::string& answer : answers) writes += "MW" + answer.substr(2, 22) + "\r";
  EXPECT_EQ(radio_b.received().substr(before_load), writes);
  EXPECT_EQ(radio_b.received().substr(0, before_load), "ID;\r");

  // Radio B now holds radio A's 110 channels.
  EXPECT_EQ(read_file(folder.file("radio-b.dump")), dump_a);
}

TEST(LoadMemories, NoFileLeavesTheMenuAndSendsNothing) {
  Simulator radio;
  TerminalSession session(program_command(), program_options(radio));
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-l");
  ASSERT_TRUE(session.wait_for("Hit any key to return to system"));
  EXPECT_TRUE(session.wait_for("File not found in module MEMORY   at address 0004:0035"));
  // The menu was never cleared.
  EXPECT_TRUE(session.wait_for("ALT L to Load Memories into Radio"));
  EXPECT_EQ(radio.received(), "ID;\r");
  answer_report(session);
}

// A damaged file is refused before the port is opened: the radio hears nothing after "ID;",
// and stderr names the first bad line, its control bytes escaped.
TEST(LoadMemories, DamagedFileIsRefusedAndTheRadioUntouched) {
  TempDir folder;
  const std::string field = "MR0 \x1B[2J0\x07\x08\x7F" "4250" "02" "0    ;";
  std::string file = "\"" + field + "\"\r\n";
  for (int line = 2; line <= 110; ++line) file += "\"\"\r\n";
  write_file(folder.file("PVN440.MEM"), file);
  Simulator radio;
  SessionOptions options = in_folder(radio, folder);
  TerminalSession session(program_command() + " 2> err.txt", options);
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-l");
  ASSERT_TRUE(session.wait_for("Illegal function call in module MEMORY   at address 0004:0005"));
  EXPECT_TRUE(session.wait_for("ALT L to Load Memories into Radio"));
  answer_report(session);
  EXPECT_EQ(radio.received(), "ID;\r");
  const std::string told = read_file(folder.file("err.txt"));
  EXPECT_NE(told.find("tq27: PVN440.MEM in " + folder.path() +
                      ", line 1 (channel 00 receive): not a memory answer: \"MR0 \\x1B[2J0\\x07"
                      "\\x08\\x7F425002"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("; nothing was written to the radio\n"), std::string::npos) << told;
}

// The radio gone part-way (the cable pulled after 30 commands: "ID;" and channels 00-28):
// once the terminal is back, stderr says which channels were written and which not.
TEST(LoadMemories, RadioGonePartWayTellsHowFarTheLoadGot) {
  TempDir folder;
  std::string file;
  for (int c = 0; c < 100; ++c) {
    file += "\"MR0 " + two_digits(c) + "000140" + two_digits(c) + "00020    ;\"\r\n";
  }
  for (int c = 90; c < 100; ++c) file += "\"MR1 " + two_digits(c) + "0001410000020    ;\"\r\n";
  write_file(folder.file("PVN440.MEM"), file);
  Simulator radio({"--drop-after", "30"});
  TerminalSession session(program_command() + " 2> err.txt", in_folder(radio, folder));
  ASSERT_TRUE(start_program_at_menu(session));
  session.key("M-l");
  ASSERT_TRUE(session.wait_for("Device I/O error in module LINK", 30s));
  answer_report(session);
  const std::string told = read_file(folder.file("err.txt"));
  EXPECT_NE(told.find("the load had written channels 00-28, was writing channel 29, and had "
                      "not written channels 30-99 and the transmit data of 90-99\n"),
            std::string::npos)
      << told;
}

// A good memory file in the folder, and a radio that identified itself and then fell silent:
// its read-out saves every channel empty.
class SilentReadOut : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(folder.file("PVN440.MEM"), good);
    session.emplace(program_command(), in_folder(radio, folder));
    ASSERT_TRUE(start_program_at_menu(*session));
  }
  TempDir folder;
  const std::string good = other_memory_file();
  Simulator radio{{"--silent", "--faults-after", "1"}};
  std::optional<TerminalSession> session;
};

// The good file it replaced is PVN440.BAK.
TEST_F(SilentReadOut, SavedKeepsTheGoodFileAsTheBackup) {
  ASSERT_TRUE(read_out_and_save(*session));
  ASSERT_TRUE(end_program_at_menu(*session));
  std::string empty;
  for (int line = 0; line < 110; ++line) empty += "\"\"\r\n";
  EXPECT_EQ(read_file(folder.file("PVN440.MEM")), empty);
  EXPECT_EQ(read_file(folder.file("PVN440.BAK")), good);
}

// Nothing on the screen says a save happened, so a second Alt S is natural: the file of empty
// channels the first wrote never takes the good file's place as the backup.
TEST_F(SilentReadOut, SavedTwiceKeepsTheGoodFile) {
  session->key("M-m");
  ASSERT_TRUE(session->wait_for("Alt S  Save All Memories to Disk", 60s));
  session->key("M-s");
  session->key("M-s");
  session->key("M-x");  // taken after both saves are done
  ASSERT_TRUE(end_program_at_menu(*session));
  EXPECT_EQ(read_file(folder.file("PVN440.BAK")), good);
  EXPECT_EQ(saved_answers(read_file(folder.file("PVN440.MEM"))),
            std::vector<std::string>(110, ""));
}

}  // namespace
}  // namespace tq27::e2e
