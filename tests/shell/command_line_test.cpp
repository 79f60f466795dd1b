// tq27's command line: nothing but --help or --version, each alone; anything else is refused
// with a pointer to --help and no byte of it shown raw.

#include "shell/command_line.h"

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace tq27 {
namespace {

TEST(CommandLine, NoArgumentsRunsTheProgram) {
  EXPECT_EQ(read_command_line({}).action, CommandLineAction::run);
}

TEST(CommandLine, VersionIsTheProjectsOne) {
  const CommandLine line = read_command_line({"--version"});
  EXPECT_EQ(line.action, CommandLineAction::version);
  EXPECT_EQ(line.text, std::string("tq27 ") + TQ27_VERSION + "\n");
}

TEST(CommandLine, HelpNamesThePortsAndSaysThereAreNoOtherArguments) {
  for (const char* flag : {"--help", "-h"}) {
    const CommandLine line = read_command_line({flag});
    EXPECT_EQ(line.action, CommandLineAction::help) << flag;
    for (const char* part : {"usage: tq27\n", "TQ27_COM1", "TQ27_COM2", "4800 baud",
                             "no other arguments", "--version", "PVN440.MEM"}) {
      EXPECT_NE(line.text.find(part), std::string::npos) << part << " missing from\n" << line.text;
    }
  }
}

struct Refused {
  std::vector<std::string> args;
  const char* names;  // the argument as the message shows it
  friend void PrintTo(const Refused& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.args);
  }
};

class RefusedCommandLines : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedCommandLines, NameTheArgumentAndPointToHelp) {
  const CommandLine line = read_command_line(GetParam().args);
  EXPECT_EQ(line.action, CommandLineAction::refuse);
  EXPECT_NE(line.text.find(std::string("\"") + GetParam().names + "\""), std::string::npos)
      << line.text;
  EXPECT_NE(line.text.find("see tq27 --help"), std::string::npos) << line.text;
  EXPECT_EQ(line.text.find('\x1b'), std::string::npos);
  EXPECT_EQ(line.text.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCommandLines,
    ::testing::Values(Refused{{"COM1"}, "COM1"}, Refused{{"-v"}, "-v"},
                      Refused{{"--versions"}, "--versions"}, Refused{{""}, ""},
                      Refused{{"--help", "extra"}, "extra"},
                      Refused{{"--version", "--help"}, "--help"},
                      Refused{{"/dev/ttyUSB0", "--help"}, "/dev/ttyUSB0"},
                      Refused{{"\x1b[2J\x07"}, "\\x1B[2J\\x07"}),
    tq27::testing::CaseName(&Refused::args));

}  // namespace
}  // namespace tq27
