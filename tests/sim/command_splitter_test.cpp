#include "command_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq27sim {
namespace {

// Feeds the chunks in turn; every command closed, overlong ones marked with a leading "!".
std::vector<std::string> split(CommandSplitter& splitter, const std::vector<std::string>& chunks) {
  std::vector<std::string> commands;
  CommandSplitter::Command command;
  for (const auto& chunk : chunks) {
    for (const char byte : chunk) {
      if (splitter.feed(byte, command)) commands.push_back((command.overlong ? "!" : "") + command.text);
    }
  }
  return commands;
}

struct SplitCase {
  std::vector<std::string> chunks;
  std::vector<std::string> commands;
};

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, CutsAtSemicolons) {
  CommandSplitter splitter;
  EXPECT_EQ(split(splitter, GetParam().chunks), GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Splitting,
    ::testing::Values(
        SplitCase{{"IF;\r"}, {"IF"}},
        SplitCase{{"IF;\rFA;\rFB;\r"}, {"IF", "FA", "FB"}},
        SplitCase{{"I", "F", ";"}, {"IF"}},                  // split across reads
        SplitCase{{"MR00", "05", ";\r"}, {"MR0005"}},
        SplitCase{{"M\rR0\r005;"}, {"MR0005"}},             // a CR anywhere is skipped
        SplitCase{{"\r\r;"}, {""}},                         // nothing but a lone ";"
        SplitCase{{"mw0 05 x;"}, {"mw0 05 x"}},             // case and blanks kept for the radio
        SplitCase{{"FA;\n"}, {"FA"}},                       // a line feed stays for the next one
        SplitCase{{"IF"}, {}},                              // not closed yet
        SplitCase{{std::string(70, 'A') + ";IF;"}, {"!", "IF"}},
        SplitCase{{std::string(64, 'A') + ";"}, {std::string(64, 'A')}}));

TEST(SplittingState, UnfinishedCommandWaitsForTheRest) {
  CommandSplitter splitter;
  EXPECT_TRUE(split(splitter, {"MR0"}).empty());
  EXPECT_EQ(split(splitter, {"005;"}), std::vector<std::string>{"MR0005"});
  // An overlong command is forgotten once closed.
  EXPECT_EQ(split(splitter, {std::string(200, 'Z'), ";", "ID;"}),
            (std::vector<std::string>{"!", "ID"}));
}

}  // namespace
}  // namespace tq27sim
