#include "rigctl/request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"

namespace tq27::rigctl {
namespace {

struct ParseCase {
  const char* name;
  std::string line;
  Command command;
  std::string long_name;
  std::vector<std::string> arguments;
  ResponseForm form;
  int error = rprt::ok;
};

constexpr ResponseForm plain{};
constexpr ResponseForm plus{true, '\n'};

class ParseRequest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRequest, ReadsTheLineAsRigctldDoes) {
  const ParseCase& c = GetParam();
  const std::vector<Request> requests = read_requests(c.line);
  ASSERT_EQ(requests.size(), 1u) << c.line;
  const Request& request = requests[0];
  EXPECT_EQ(request.command, c.command);
  EXPECT_EQ(request.name, c.long_name);
  EXPECT_EQ(request.arguments, c.arguments);
  EXPECT_EQ(request.form.extended, c.form.extended);
  EXPECT_EQ(request.form.separator, c.form.separator);
  EXPECT_EQ(request.error, c.error);
}

constexpr int bad = rprt::invalid_parameter;

INSTANTIATE_TEST_SUITE_P(
    Commands, ParseRequest,
    ::testing::Values(
        ParseCase{"Letter", "f", Command::get_freq, "get_freq", {}, plain},
        ParseCase{"LongName", "\\get_freq", Command::get_freq, "get_freq", {}, plain},
        ParseCase{"LetterWithArgument", "F 7074000", Command::set_freq, "set_freq",
                  {"7074000"}, plain},
        ParseCase{"LongNameWithArgument", "\\set_freq 7074000.000000", Command::set_freq,
                  "set_freq", {"7074000.000000"}, plain},
        ParseCase{"TwoArguments", "M USB 2400", Command::set_mode, "set_mode", {"USB", "2400"},
                  plain},
        ParseCase{"BlanksAndTabsAnywhere", " \t S\t 1  VFOB \t", Command::set_split_vfo,
                  "set_split_vfo", {"1", "VFOB"}, plain},
        ParseCase{"ModeList", "M ?", Command::set_mode, "set_mode", {"?"}, plain},
        ParseCase{"CheckVfo", "\\chk_vfo", Command::chk_vfo, "chk_vfo", {}, plain},
        ParseCase{"DumpState", "\\dump_state", Command::dump_state, "dump_state", {}, plain},
        ParseCase{"DumpCapsByItsDigit", "1", Command::dump_caps, "dump_caps", {}, plain},
        ParseCase{"VfoInfo", "\\get_vfo_info VFOA", Command::get_vfo_info, "get_vfo_info",
                  {"VFOA"}, plain},
        ParseCase{"HamlibsButNotTheRadios", "Y 1 0", Command::not_available, "set_ant",
                  {"1", "0"}, plain},
        ParseCase{"Level", "L RFPOWER 0.5", Command::set_level, "set_level",
                  {"RFPOWER", "0.5"}, plain},
        // Bytes above 127 that are commands of their own, as Hamlib's table has them.
        ParseCase{"DumpStateByItsByte", "\x8f", Command::dump_state, "dump_state", {}, plain},
        ParseCase{"CheckVfoByItsByte", "+\xf0", Command::chk_vfo, "chk_vfo", {}, plus},
        ParseCase{"PowerStatusByItsByte", "\x88", Command::get_powerstat, "get_powerstat", {},
                  plain},
        ParseCase{"VfoInfoByItsByte", "\xf3 VFOB", Command::get_vfo_info, "get_vfo_info",
                  {"VFOB"}, plain},
        ParseCase{"RawCommandIsNotAvailable", "w FA00007074000;", Command::not_available,
                  "send_cmd", {"FA00007074000;"}, plain},
        ParseCase{"HaltIsNotAvailable", "\\halt", Command::not_available, "halt", {}, plain}),
    tq27::testing::CaseName());

INSTANTIATE_TEST_SUITE_P(
    ResponseForms, ParseRequest,
    ::testing::Values(
        ParseCase{"Plus", "+f", Command::get_freq, "get_freq", {}, plus},
        ParseCase{"PlusLongName", "+\\get_freq", Command::get_freq, "get_freq", {}, plus},
        ParseCase{"Semicolon", ";f", Command::get_freq, "get_freq", {}, {true, ';'}},
        ParseCase{"Bar", "|\\set_freq 7074000", Command::set_freq, "set_freq", {"7074000"},
                  {true, '|'}},
        ParseCase{"Comma", ",m", Command::get_mode, "get_mode", {}, {true, ','}},
        // Any punctuation mark, as rigctld has it, even after a "+".
        ParseCase{"AnyPunctuation", "@v", Command::get_vfo, "get_vfo", {}, {true, '@'}},
        ParseCase{"PlusThenSeparator", "+;v", Command::get_vfo, "get_vfo", {}, {true, ';'}},
        ParseCase{"BlankAfterThePrefix", "+ f", Command::get_freq, "get_freq", {}, plus},
        // A run of marks: the first after a "+" is the separator, the rest change nothing.
        ParseCase{"SeparatorThenPlus", ";+f", Command::get_freq, "get_freq", {}, {true, ';'}},
        ParseCase{"TwoSeparators", "|;f", Command::get_freq, "get_freq", {}, {true, '|'}},
        ParseCase{"PlusAsTheSeparator", "++f", Command::get_freq, "get_freq", {}, {true, '+'}},
        ParseCase{"MarksOverBlanks", "; + f", Command::get_freq, "get_freq", {}, {true, ';'}},
        // "_" is a command of its own, not a separator.
        ParseCase{"UnderscoreIsACommand", "_", Command::get_info, "get_info", {},
                  plain}),
    tq27::testing::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Quit, ParseRequest,
    ::testing::Values(ParseCase{"LowerQ", "q", Command::quit, "", {}, plain},
                      ParseCase{"UpperQ", "Q", Command::quit, "", {}, plain},
                      ParseCase{"QuitWord", "quit", Command::quit, "", {}, plain},
                      ParseCase{"PlusQ", "+q", Command::quit, "", {}, plus}),
    tq27::testing::CaseName());

TEST(ReadRequests, BlanksAndCommentsAreNoRequests) {
  for (const char* line : {"", " \t ", "# f", "  #F 7074000"}) {
    EXPECT_TRUE(read_requests(line).empty()) << line;
  }
}

// Several requests on a line, as rigctld reads them one after another.
struct LineCase {
  const char* name;
  std::string line;
  std::vector<Command> commands;
  std::vector<std::vector<std::string>> arguments;  // of each request
  std::vector<char> separators;                      // 0: plain
};

class ReadLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLine, ReadsEachRequestInTurn) {
  const LineCase& c = GetParam();
  const std::vector<Request> requests = read_requests(c.line);
  ASSERT_EQ(requests.size(), c.commands.size()) << c.line;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].command, c.commands[i]) << c.line << " #" << i;
    EXPECT_EQ(requests[i].arguments, c.arguments[i]) << c.line << " #" << i;
    EXPECT_EQ(requests[i].form.extended ? requests[i].form.separator : 0, c.separators[i])
        << c.line << " #" << i;
  }
}

using C = Command;

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadLine,
    ::testing::Values(
        // CQRLOG's poll.
        LineCase{"LettersRunTogether", "fmv", {C::get_freq, C::get_mode, C::get_vfo},
                 {{}, {}, {}}, {0, 0, 0}},
        LineCase{"LettersWithBlanks", " f \tm ", {C::get_freq, C::get_mode}, {{}, {}}, {0, 0}},
        LineCase{"PrefixIsEachCommandsOwn", ";fm", {C::get_freq, C::get_mode}, {{}, {}},
                 {';', 0}},
        LineCase{"TwoPrefixes", "+f;m", {C::get_freq, C::get_mode}, {{}, {}}, {'\n', ';'}},
        LineCase{"PrefixOverBlanks", "; f", {C::get_freq}, {{}}, {';'}},
        LineCase{"ArgumentsThenACommand", "F 7074000 f", {C::set_freq, C::get_freq},
                 {{"7074000"}, {}}, {0, 0}},
        LineCase{"TwoArgumentsThenACommand", "M USB 2400 m", {C::set_mode, C::get_mode},
                 {{"USB", "2400"}, {}}, {0, 0}},
        LineCase{"SplitFrequencyAndMode", "K 7050000 USB 0", {C::set_split_freq_mode},
                 {{"7050000", "USB", "0"}}, {0}},
        LineCase{"LongNameThenALetter", "\\get_freq m", {C::get_freq, C::get_mode}, {{}, {}},
                 {0, 0}},
        LineCase{"CommentAfterACommand", "f # m", {C::get_freq}, {{}}, {0}},
        LineCase{"QuitEndsTheLine", "fq m", {C::get_freq, C::quit}, {{}, {}}, {0, 0}},
        // What Hamlib's commands of no use here take: the rest of the line.
        LineCase{"UnavailableTakesTheRest", "Y 1 0 f", {C::not_available},
                 {{"1", "0", "f"}}, {0}},
        // A mistake ends the reading: what follows it cannot be trusted.
        LineCase{"UnknownLetterEndsTheLine", "f9m", {C::get_freq, C::invalid}, {{}, {}},
                 {0, 0}},
        LineCase{"ArgumentRunIntoALetterLater", "f VFOA", {C::get_freq, C::invalid}, {{}, {}},
                 {0, 0}},
        LineCase{"ExtraArgumentOfASet", "T 1 0", {C::set_ptt, C::invalid}, {{"1"}, {}}, {0, 0}},
        LineCase{"MissingArgumentAtTheEnd", "f F", {C::get_freq, C::invalid}, {{}, {}},
                 {0, 0}}),
    tq27::testing::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Invalid, ParseRequest,
    ::testing::Values(
        ParseCase{"UnknownLongName", "\\get_frequency", Command::invalid, "", {}, plain, bad},
        ParseCase{"LongNamesAreCaseSensitive", "\\GET_FREQ", Command::invalid, "", {}, plain,
                  bad},
        ParseCase{"BackslashAlone", "\\", Command::invalid, "", {}, plain, bad},
        ParseCase{"UnknownCharacter", "7", Command::invalid, "", {}, plain, bad},
        ParseCase{"LongNameWithoutBackslash", "get_freq", Command::invalid, "", {}, plain, bad},
        ParseCase{"ArgumentRunIntoTheLetter", "F7074000", Command::invalid, "", {}, plain, bad},
        ParseCase{"PrefixAlone", "+", Command::invalid, "", {}, plus, bad},
        ParseCase{"SeparatorAlone", ";", Command::invalid, "", {}, {true, ';'}, bad},
        // A known command keeps its name and arguments, for the extended answer's echo.
        ParseCase{"MissingArgument", "+F", Command::invalid, "set_freq", {}, plus, bad},
        ParseCase{"MissingPassband", "M USB", Command::invalid, "set_mode", {"USB"}, plain,
                  bad},
        // Control codes and bytes beyond ASCII: nothing of the line is kept.
        ParseCase{"ControlCode", "+F 7074000\x1b[2J", Command::invalid, "", {}, plain, bad},
        ParseCase{"NulByte", std::string("F 7074000\0", 10), Command::invalid, "", {}, plain,
                  bad},
        ParseCase{"CarriageReturnInside", "F\r7074000", Command::invalid, "", {}, plain, bad},
        ParseCase{"HighByte", "\xe9", Command::invalid, "", {}, plain, bad},
        // A command's own byte is no argument: nothing above 126 is echoed back.
        ParseCase{"CommandByteAsAnArgument", "+F \x8f", Command::invalid, "set_freq", {}, plus,
                  bad},
        ParseCase{"CommandByteInTheRestOfALine", "+w FA\x8f", Command::invalid, "send_cmd", {},
                  plus, bad},
        ParseCase{"Delete", "f\x7f", Command::invalid, "", {}, plain, bad}),
    tq27::testing::CaseName());

}  // namespace
}  // namespace tq27::rigctl
