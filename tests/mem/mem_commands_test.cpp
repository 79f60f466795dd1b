// tq27-mem's commands as the operator runs them, in a folder of their own: what each writes,
// what it refuses, its exit status, and that no byte from a file reaches the terminal as a
// control code.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "mem_commands.h"
#include "memory/memory_file.h"
#include "memory/memory_fixture.h"
#include "memory/memory_row.h"

namespace tq27 {
namespace {

using memory_testing::full_bank;

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun run(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_memory_tool(arguments, out, err);
  return {status, out.str(), err.str()};
}

bool printable(const std::string& text) {
  for (const char c : text) {
    if (c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)) return false;
  }
  return true;
}

class MemoryTool : public memory_testing::InFreshFolder {};

TEST_F(MemoryTool, ExportThenImportGivesBackTheSavedFile) {
  MemoryBank bank = full_bank();
  bank.receive_answer[7] = "MR0 07\x1b[2J";
  save_memory_file(bank);
  const std::string saved = read_file("PVN440.MEM");
  ToolRun exported = run({"export", "-o", "list.csv"});
  EXPECT_EQ(exported.status, exit_done) << exported.err;
  ToolRun imported = run({"import", "list.csv", "-o", "BACK.MEM"});
  EXPECT_EQ(imported.status, exit_done) << imported.err;
  EXPECT_EQ(read_file("BACK.MEM"), saved);
  // Without -o, export writes on standard output and import writes PVN440.MEM.
  EXPECT_EQ(run({"export"}).out, read_file("list.csv"));
  std::filesystem::remove("PVN440.MEM");
  EXPECT_EQ(run({"import", "list.csv"}).status, exit_done);
  EXPECT_EQ(read_file("PVN440.MEM"), saved);
}

TEST_F(MemoryTool, BadInputWritesNothingAndNamesLineAndColumn) {
  write_file("PVN440.MEM", "\"old\"\r\n");
  write_file("list.csv", "Location,Frequency,Mode\r\n1,7.03,CW\r\n2,45.0,USB\r\n3,7.1,XYZ\r\n");
  const ToolRun result = run({"import", "list.csv"});
  EXPECT_EQ(result.status, exit_bad_input);
  EXPECT_NE(result.err.find("list.csv: line 3, column 2 (Frequency): 45.0 MHz is outside"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("list.csv: line 4, column 3 (Mode): unknown mode \"XYZ\""),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("nothing written"), std::string::npos);
  EXPECT_EQ(read_file("PVN440.MEM"), "\"old\"\r\n");
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"PVN440.MEM", "list.csv"}));
}

// However many faults a CSV has, import and check name the first 20 and count the rest.
TEST_F(MemoryTool, FaultsPastTwentyAreCounted) {
  std::string csv = "Location,Frequency,Mode\r\n";
  for (int channel = 0; channel < 23; ++channel) csv += std::to_string(channel) + ",45,USB\r\n";
  write_file("list.csv", csv);
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"import", "list.csv"}, {"check", "list.csv"}}) {
    const ToolRun result = run(arguments);
    EXPECT_EQ(result.status, exit_bad_input) << arguments[0];
    std::vector<std::string> lines;
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 22u) << result.err;
    EXPECT_EQ(lines[0].find("tq27-mem: list.csv: line 2, column 2 (Frequency)"), 0u) << lines[0];
    EXPECT_EQ(lines[19].find("tq27-mem: list.csv: line 21, column 2"), 0u) << lines[19];
    EXPECT_EQ(lines[20], "tq27-mem: list.csv: ... and 3 more faults");
    EXPECT_EQ(lines[21], arguments[0] == "import" ? "tq27-mem: nothing written"
                                                  : "tq27-mem: list.csv: 23 faults");
  }
  EXPECT_EQ(folder_names(), std::vector<std::string>{"list.csv"});
}

// A CSV without a channel would write a memory file of empty channels over a good one.
TEST_F(MemoryTool, ACsvWithoutChannelsIsRefusedAndWritesNothing) {
  write_file("PVN440.MEM", "\"old\"\r\n");
  for (const std::string& csv :
       {std::string(), std::string("Location,Frequency,Mode\r\n"),
        std::string("\xEF\xBB\xBF# channels\r\nLocation,Frequency,Mode\r\n,,\r\n")}) {
    write_file("list.csv", csv);
    const ToolRun imported = run({"import", "list.csv"});
    EXPECT_EQ(imported.status, exit_bad_input) << csv;
    EXPECT_NE(imported.err.find("nothing written"), std::string::npos) << imported.err;
    EXPECT_EQ(run({"check", "list.csv"}).status, exit_bad_input) << csv;
  }
  EXPECT_NE(run({"import", "list.csv"}).err.find("no channel rows or raw lines"), std::string::npos);
  EXPECT_EQ(read_file("PVN440.MEM"), "\"old\"\r\n");
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"PVN440.MEM", "list.csv"}));
}

// A CHIRP older than its 2024 builds drops the raw lines: export says how many channels
// stand on them, on standard error, wherever the CSV goes.
TEST_F(MemoryTool, ExportSaysHowManyChannelsWentOntoRawLines) {
  MemoryBank bank = full_bank();
  for (int channel = first_split_channel; channel < memory_channels; ++channel) {
    bank.transmit_answer_of(channel) = memory_answer(MemoryData::transmit, channel);
  }
  save_memory_file(bank, {}, "ordinary.mem");
  bank.receive_answer[12] = "MR0 1200014";
  save_memory_file(bank, {}, "one.mem");
  bank.receive_answer[3] = "";
  bank.transmit_answer_of(95) = "?;";
  save_memory_file(bank, {}, "three.mem");
  struct Case {
    const char* file;
    std::string err;
  };
  const std::string tail =
      " kept as received on \"#tq27 raw\" comment lines; a CHIRP older than its 2024 builds "
      "drops them\n";
  for (const Case& c : {Case{"ordinary.mem", ""}, Case{"one.mem", "tq27-mem: one.mem: 1 channel" + tail},
                        Case{"three.mem", "tq27-mem: three.mem: 3 channels" + tail}}) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"export", c.file}, {"export", c.file, "-o", "list.csv"}}) {
      const ToolRun result = run(arguments);
      EXPECT_EQ(result.status, exit_done) << c.file;
      EXPECT_EQ(result.err, c.err) << c.file;
    }
  }
}

TEST_F(MemoryTool, ShowListsEveryChannelAndEscapesWhatTheRadioSent) {
  MemoryBank bank;
  for (int channel = 0; channel < memory_channels; ++channel) {
    bank.receive_answer[static_cast<std::size_t>(channel)] =
        memory_answer(MemoryData::receive, channel);
  }
  for (int channel = 90; channel < 100; ++channel) {
    bank.transmit_answer_of(channel) = memory_answer(MemoryData::transmit, channel);
  }
  bank.receive_answer[0] = memory_answer(MemoryData::receive, 0, ChannelSetting{100'000, '5'});
  bank.receive_answer[3] = "MR0 03\x1b[2J\x07";
  bank.receive_answer[90] = memory_answer(MemoryData::receive, 90, ChannelSetting{14'195'000, '2'});
  bank.transmit_answer_of(90) = memory_answer(MemoryData::transmit, 90, ChannelSetting{14'225'000, '2'});
  bank.receive_answer[95] = memory_answer(MemoryData::receive, 95, ChannelSetting{30'000'000, '4'});
  save_memory_file(bank, {}, "radio.mem");
  const ToolRun result = run({"show", "radio.mem"});
  ASSERT_EQ(result.status, exit_done) << result.err;
  EXPECT_TRUE(printable(result.out));
  std::vector<std::string> rows;
  std::istringstream lines(result.out);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 101u);
  EXPECT_EQ(rows[0], "Ch  Receive MHz  Mode  Transmit MHz");
  EXPECT_EQ(rows[1], "00     0.100000  AM");
  EXPECT_EQ(rows[2], "01  empty");
  EXPECT_EQ(rows[4], "03  as received: \"MR0 03\\x1B[2J\\x07\"");
  EXPECT_EQ(rows[91], "90    14.195000  USB     14.225000");
  EXPECT_EQ(rows[96], "95    30.000000  FM    none");
}

TEST_F(MemoryTool, CheckReportsEveryFaultOfAMemoryFileOrACsv) {
  MemoryBank bank = full_bank();
  bank.receive_answer[4] = "MR0 0400014";
  bank.transmit_answer_of(99) = bank.receive_answer[99];
  // What Alt L loads as it stands is noted, not a fault: an entry a silent radio left empty,
  // a whole answer with a mode the radio does not have.
  bank.transmit_answer_of(98) = "";
  bank.receive_answer[6][17] = '7';
  save_memory_file(bank);
  ToolRun result = run({"check", "PVN440.MEM"});
  EXPECT_EQ(result.status, exit_bad_input);
  EXPECT_NE(result.err.find("line 5 (channel 04 receive): cut short: 11 of 24"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("line 110 (channel 99 transmit): receive data on a transmit line"),
            std::string::npos);
  EXPECT_NE(result.err.find("PVN440.MEM: 2 faults"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("note: line 109 (channel 98 transmit): no answer"), std::string::npos);
  EXPECT_NE(result.err.find("note: line 7 (channel 06 receive): unknown mode digit 7"),
            std::string::npos);

  write_file("PVN440.MEM", "\"MR0 00\"\r\n");
  result = run({"check", "PVN440.MEM"});
  EXPECT_EQ(result.status, exit_bad_input);
  EXPECT_NE(result.err.find("holds 1 fields; a load needs 110"), std::string::npos);

  write_file("good.csv", "Location,Frequency,Mode\r\n1,7.03,CW\r\n");
  result = run({"check", "good.csv"});
  EXPECT_EQ(result.status, exit_done) << result.err;
  EXPECT_EQ(result.out, "good.csv: no faults\n");
  write_file("bad.csv", "\"Location\",Frequency,Mode\r\n1,7.03,CW\r\n1,3.5,LSB\r\n99,,\r\n");
  result = run({"check", "bad.csv"});
  EXPECT_EQ(result.status, exit_bad_input);
  EXPECT_NE(result.err.find("bad.csv: 3 faults"), std::string::npos) << result.err;
}

// Import replaces a memory file the way tq27's save does, keeping the one it replaces as its
// backup; export's CSV is nobody's backup.
TEST_F(MemoryTool, ImportKeepsTheFileItReplacesAsItsBackup) {
  write_file("list.csv", "Location,Frequency,Mode\r\n1,7.03,CW\r\n");
  write_file("PVN440.MEM", "\"the radio's own save\"\r\n");
  write_file("radio.mem", "\"another\"\r\n");
  ASSERT_EQ(run({"import", "list.csv"}).status, exit_done);
  ASSERT_EQ(run({"import", "list.csv", "-o", "radio.mem"}).status, exit_done);
  EXPECT_EQ(read_file("PVN440.BAK"), "\"the radio's own save\"\r\n");
  EXPECT_EQ(read_file("radio.BAK"), "\"another\"\r\n");
  EXPECT_EQ(read_file("radio.mem"), read_file("PVN440.MEM"));
  ASSERT_EQ(run({"export", "-o", "list.csv"}).status, exit_done);
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"PVN440.BAK", "PVN440.MEM", "list.csv",
                                                      "radio.BAK", "radio.mem"}));
}

TEST_F(MemoryTool, AFileThatCannotBeReadIsNamed) {
  std::filesystem::create_directory("folder");
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"show"}, {"export", "missing.mem"}, {"import", "missing.csv"}, {"check", "folder"}}) {
    const ToolRun result = run(arguments);
    EXPECT_EQ(result.status, exit_bad_input) << arguments[0];
    EXPECT_NE(result.err.find("cannot read"), std::string::npos) << result.err;
  }
  EXPECT_EQ(folder_names(), std::vector<std::string>{"folder"});
}

TEST(MemoryToolCommandLine, WrongUseExitsTwoWithAHint) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {}, {"list"}, {"show", "a", "b"}, {"import"}, {"import", "a.csv", "-o"},
           {"export", "-x"}, {"check"}, {"show", "-o", "x"}, {"export", "-o", "a", "-o", "b"}}) {
    const ToolRun result = run(arguments);
    EXPECT_EQ(result.status, exit_usage) << (arguments.empty() ? "" : arguments[0]);
    EXPECT_NE(result.err.find("Try 'tq27-mem --help'."), std::string::npos);
  }
}

TEST(MemoryToolCommandLine, HelpDescribesEveryCommandAndVersionIsTheProgramsOwn) {
  const ToolRun help = run({"--help"});
  EXPECT_EQ(help.status, exit_done);
  for (const char* piece : {"show [FILE]", "export [FILE] [-o CSV]", "import CSV [-o FILE]",
                            "check FILE", "--version", "Exit status"}) {
    EXPECT_NE(help.out.find(piece), std::string::npos) << piece;
  }
  EXPECT_EQ(run({"show", "-h"}).out, help.out);
  EXPECT_EQ(run({"--version"}).out, std::string("tq27-mem ") + TQ27_VERSION + "\n");
}

}  // namespace
}  // namespace tq27
