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
    for (const char* part : {"usage: tq27 ", "TQ27_COM1", "TQ27_COM2", "4800 baud",
                             "no other arguments", "--version", "PVN440.MEM", "--rigctld",
                             "127.0.0.1:4532", "Hamlib NET rigctl"}) {
      EXPECT_NE(line.text.find(part), std::string::npos) << part << " missing from\n" << line.text;
    }
  }
}

struct ServerCase {
  const char* name;
  const char* arg;
  const char* host;
  int port;
};

class RigctldOption : public ::testing::TestWithParam<ServerCase> {};

TEST_P(RigctldOption, RunsAndServesOnTheAddressGiven) {
  const CommandLine line = read_command_line({GetParam().arg});
  ASSERT_EQ(line.action, CommandLineAction::run) << line.text;
  ASSERT_TRUE(line.rigctld.has_value());
  EXPECT_EQ(line.rigctld->host, GetParam().host);
  EXPECT_EQ(line.rigctld->port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RigctldOption,
    ::testing::Values(ServerCase{"Default", "--rigctld", "127.0.0.1", 4532},
                      ServerCase{"PortOnly", "--rigctld=4533", "127.0.0.1", 4533},
                      ServerCase{"AddressAndPort", "--rigctld=0.0.0.0:4540", "0.0.0.0", 4540},
                      ServerCase{"AddressOnly", "--rigctld=192.168.1.5", "192.168.1.5", 4532},
                      ServerCase{"Ipv6WithPort", "--rigctld=[::1]:4534", "::1", 4534},
                      ServerCase{"Ipv6InBrackets", "--rigctld=[::]", "::", 4532},
                      ServerCase{"Ipv6Bare", "--rigctld=::1", "::1", 4532},
                      ServerCase{"NameAndPort", "--rigctld=localhost:4535", "localhost", 4535}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CommandLine, NoOptionServesNothing) {
  EXPECT_FALSE(read_command_line({}).rigctld.has_value());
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
                      Refused{{"\x1b[2J\x07"}, "\\x1B[2J\\x07"},
                      Refused{{"--rigctld", "--help"}, "--rigctld"},
                      Refused{{"--rigctldx"}, "--rigctldx"}),
    tq27::testing::CaseName(&Refused::args));

class RefusedServerAddresses : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedServerAddresses, SayWhyAndPointToHelp) {
  const CommandLine line = read_command_line({GetParam()});
  EXPECT_EQ(line.action, CommandLineAction::refuse);
  EXPECT_TRUE(line.text.starts_with("tq27: --rigctld: ")) << line.text;
  EXPECT_NE(line.text.find("see tq27 --help"), std::string::npos) << line.text;
  EXPECT_EQ(line.text.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedServerAddresses,
                         ::testing::Values("--rigctld=", "--rigctld=0", "--rigctld=65536",
                                           "--rigctld=host:", "--rigctld=:4532",
                                           "--rigctld=[::1", "--rigctld=[::1]4532",
                                           "--rigctld=a b", "--rigctld=\x1b[2J:4532"),
                         [](const auto& param_info) { return "Case" + std::to_string(param_info.index); });

}  // namespace
}  // namespace tq27
