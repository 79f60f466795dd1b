#include "command_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"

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
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> commands;
  friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }
};

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, CutsAtSemicolons) {
  CommandSplitter splitter;
  EXPECT_EQ(split(splitter, GetParam().chunks), GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Splitting,
    ::testing::Values(
        SplitCase{"OneCommand", {"IF;\r"}, {"IF"}},
        SplitCase{"ThreeInOneRead", {"IF;\rFA;\rFB;\r"}, {"IF", "FA", "FB"}},
        SplitCase{"SplitAcrossReads", {"I", "F", ";"}, {"IF"}},
        SplitCase{"MemoryQueryInPieces", {"MR00", "05", ";\r"}, {"MR0005"}},
        SplitCase{"CarriageReturnsAnywhereAreSkipped", {"M\rR0\r005;"}, {"MR0005"}},
        SplitCase{"NothingButASemicolon", {"\r\r;"}, {""}},
        SplitCase{"CaseAndBlanksKeptForTheRadio", {"mw0 05 x;"}, {"mw0 05 x"}},
        SplitCase{"LineFeedStaysForTheNextCommand", {"FA;\n"}, {"FA"}},
        SplitCase{"NotClosedYet", {"IF"}, {}},
        SplitCase{"OverlongIsMarkedAndTheNextIsWhole", {std::string(70, 'A') + ";IF;"},
                  {"!", "IF"}},
        SplitCase{"SixtyFourCharactersAreNotOverlong", {std::string(64, 'A') + ";"},
                  {std::string(64, 'A')}}),
    tq27::testing::CaseName());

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
