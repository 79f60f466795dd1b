#include "memory_file.h"

#include <gtest/gtest.h>

#include "sim_process.h"
#include "support/crlf_lines.h"

namespace tq27sim {
namespace {

TEST(MemoryFile, FormatsEveryChannelAsItsAnswer) {
  RadioModel radio(Model::ts440);
  const std::string file = format_memory_file(radio);
  const auto lines = tq27::testing::crlf_lines(file);
  ASSERT_EQ(lines.size(), 110u);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  EXPECT_EQ(lines[0], "\"" + radio.memory_answer(false, 0) + "\"");
  EXPECT_EQ(lines[99], "\"" + radio.memory_answer(false, 99) + "\"");
  EXPECT_EQ(lines[100], "\"" + radio.memory_answer(true, 90) + "\"");
  EXPECT_EQ(lines[109], "\"MR1 990000183000010    ;\"");
}

TEST(MemoryFile, LoadsWhatAnotherRadioFormatted) {
  RadioModel source(Model::ts440);
  source.handle("MW0 120000101010120    ");
  source.handle("MW1 910000202020210    ");
  source.handle("MW0 33XYZ");  // a malformed channel survives the trip as it is
  RadioModel target(Model::ts440);
  target.handle("MW0 000009999999010    ");  // overwritten by the file
  ASSERT_EQ(load_memory_file(format_memory_file(source), target), "");
  EXPECT_EQ(format_memory_file(target), format_memory_file(source));
  EXPECT_EQ(target.memory_answer(false, 33), "MR0 33XYZ;");
}

TEST(MemoryFile, AcceptsLineFeedsAndIgnoresWhatFollows) {
  RadioModel source(Model::ts440);
  std::string file = format_memory_file(source);
  std::string lf_only;
  for (const char c : file) {
    if (c != '\r') lf_only += c;
  }
  RadioModel target(Model::ts440);
  target.handle("MW0 000009999999010    ");
  ASSERT_EQ(load_memory_file(lf_only + "\"trailing\"\r\n", target), "");
  EXPECT_EQ(format_memory_file(target), file);
}

TEST(MemoryFile, TakesCharactersThreeToTwentyFourOfEachLine) {
  RadioModel radio(Model::ts440);
  std::string file;
  for (int i = 0; i < 110; ++i) file += "\"MR0 550000111111110    ;tail\"\r\n";
  ASSERT_EQ(load_memory_file(file, radio), "");
  EXPECT_EQ(radio.memory_answer(false, 0), "MR0 550000111111110    ;");
  EXPECT_EQ(radio.memory_answer(true, 99), "MR0 550000111111110    ;");
}

struct BadFile {
  const char* why;
  std::string text;
  const char* message;
};

TEST(MemoryFile, RefusesBadFilesAndKeepsTheChannels) {
  RadioModel good(Model::ts440);
  const std::string whole = format_memory_file(good);
  std::string unquoted = whole;
  unquoted.replace(whole.find("\"MR0 05"), 1, " ");
  const std::vector<BadFile> cases = {
      {"empty", "", "0 lines"},
      {"short", whole.substr(0, whole.size() - 28), "109 lines"},
      {"unquoted line", unquoted, "line 6"},
      {"blank line", "\r\n" + whole, "line 1"},
  };
  for (const auto& bad : cases) {
    RadioModel radio(Model::ts440);
    radio.handle("MW0 050000123456720    ");
    const std::string before = format_memory_file(radio);
    const std::string message = load_memory_file(bad.text, radio);
    EXPECT_NE(message.find(bad.message), std::string::npos) << bad.why << ": " << message;
    EXPECT_EQ(format_memory_file(radio), before) << bad.why;
  }
}

TEST(MemoryFileOnDisk, ReplacesTheOldFileWhole) {
  testing::TempDir dir;
  const std::string path = dir.file("dump.mem");
  testing::write_file(path, "old contents");
  ASSERT_EQ(write_file_replacing(path, "new"), "");
  std::string read;
  ASSERT_EQ(read_whole_file(path, read), "");
  EXPECT_EQ(read, "new");
  EXPECT_NE(write_file_replacing(dir.file("no/such/folder/x"), "x"), "");
  EXPECT_NE(read_whole_file(dir.file("missing"), read), "");
}

}  // namespace
}  // namespace tq27sim
