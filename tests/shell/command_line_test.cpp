// tq27's command line: the servers' options (--rigctld, --flrig, each at most once), or --help
// or --version alone; anything else is refused with a pointer to --help and no byte of it shown
// raw.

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
                             "127.0.0.1:4532", "Hamlib NET rigctl",
                             "--flrig", "127.0.0.1:12345", "\"FLRig\", model 4", "--port 1|2",
                             "--trace=FILE", "FILE.1", "- for standard error"}) {
      EXPECT_NE(line.text.find(part), std::string::npos) << part << " missing from\n" << line.text;
    }
  }
}

struct ServerCase {
  const char* name;
  const char* arg;
  const char* host;
  int port;
  // The protocol the option serves; the other stays unserved.
  std::optional<ListenAddress> CommandLine::*served = &CommandLine::rigctld;
};

class ServerOption : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerOption, RunsAndServesOnTheAddressGiven) {
  const ServerCase& c = GetParam();
  const CommandLine line = read_command_line({c.arg});
  ASSERT_EQ(line.action, CommandLineAction::run) << line.text;
  const std::optional<ListenAddress>& address = line.*c.served;
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(address->host, c.host);
  EXPECT_EQ(address->port, c.port);
  const bool rigctld = c.served == &CommandLine::rigctld;
  EXPECT_FALSE((rigctld ? line.flrig : line.rigctld).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ServerOption,
    ::testing::Values(ServerCase{"Default", "--rigctld", "127.0.0.1", 4532},
                      ServerCase{"PortOnly", "--rigctld=4533", "127.0.0.1", 4533},
                      ServerCase{"AddressAndPort", "--rigctld=0.0.0.0:4540", "0.0.0.0", 4540},
                      ServerCase{"AddressOnly", "--rigctld=192.168.1.5", "192.168.1.5", 4532},
                      ServerCase{"Ipv6WithPort", "--rigctld=[::1]:4534", "::1", 4534},
                      ServerCase{"Ipv6InBrackets", "--rigctld=[::]", "::", 4532},
                      ServerCase{"Ipv6Bare", "--rigctld=::1", "::1", 4532},
                      ServerCase{"NameAndPort", "--rigctld=localhost:4535", "localhost", 4535},
                      // flrig's own port wherever none is given.
                      ServerCase{"FlrigDefault", "--flrig", "127.0.0.1", 12345,
                                 &CommandLine::flrig},
                      ServerCase{"FlrigPortOnly", "--flrig=12346", "127.0.0.1", 12346,
                                 &CommandLine::flrig},
                      ServerCase{"FlrigAddressOnly", "--flrig=192.168.1.5", "192.168.1.5", 12345,
                                 &CommandLine::flrig},
                      ServerCase{"FlrigIpv6Bare", "--flrig=::1", "::1", 12345,
                                 &CommandLine::flrig},
                      ServerCase{"FlrigIpv6WithPort", "--flrig=[::1]:4534", "::1", 4534,
                                 &CommandLine::flrig}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CommandLine, NoOptionServesNothing) {
  EXPECT_FALSE(read_command_line({}).rigctld.has_value());
  EXPECT_FALSE(read_command_line({}).flrig.has_value());
}

TEST(CommandLine, BothServersInEitherOrder) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--rigctld", "--flrig=0.0.0.0:12400"},
        std::vector<std::string>{"--flrig=0.0.0.0:12400", "--rigctld"}}) {
    const CommandLine line = read_command_line(args);
    ASSERT_EQ(line.action, CommandLineAction::run) << line.text;
    ASSERT_TRUE(line.rigctld.has_value());
    ASSERT_TRUE(line.flrig.has_value());
    EXPECT_EQ(listen_address_text(*line.rigctld), "127.0.0.1:4532");
    EXPECT_EQ(listen_address_text(*line.flrig), "0.0.0.0:12400");
  }
}

struct TraceCase {
  const char* name;
  std::vector<std::string> args;
  const char* file;
  bool rigctld;
};

class TraceOption : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceOption, RunsWithTheFileNamedAloneOrBesideTheServers) {
  const CommandLine line = read_command_line(GetParam().args);
  ASSERT_EQ(line.action, CommandLineAction::run) << line.text;
  EXPECT_EQ(line.trace, std::optional<std::string>(GetParam().file));
  EXPECT_EQ(line.rigctld.has_value(), GetParam().rigctld);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TraceOption,
    ::testing::Values(TraceCase{"Alone", {"--trace=/var/log/tq27.trace"}, "/var/log/tq27.trace",
                                false},
                      TraceCase{"StandardError", {"--trace=-"}, "-", false},
                      TraceCase{"First", {"--trace=t", "--rigctld"}, "t", true},
                      TraceCase{"AfterAServer", {"--rigctld", "--trace=t"}, "t", true},
                      TraceCase{"BetweenServers", {"--rigctld", "--trace=t", "--flrig"}, "t", true},
                      // The rest is the file's name, "=" and blanks included.
                      TraceCase{"NameWithEquals", {"--trace=a=b c"}, "a=b c", false}),
    tq27::testing::CaseName());

TEST(CommandLine, NoTraceOptionTracesNothing) { EXPECT_FALSE(read_command_line({}).trace); }

TEST(CommandLine, TraceWithoutItsFileSaysHowToGiveOne) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--trace"}, std::vector<std::string>{"--trace="},
        std::vector<std::string>{"--rigctld", "--trace", "t"}}) {
    const CommandLine line = read_command_line(args);
    EXPECT_EQ(line.action, CommandLineAction::refuse) << ::testing::PrintToString(args);
    EXPECT_NE(line.text.find("--trace=FILE"), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("see tq27 --help"), std::string::npos) << line.text;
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
                      Refused{{"\x1b[2J\x07"}, "\\x1B[2J\\x07"},
                      Refused{{"--rigctld", "--help"}, "--help"},
                      Refused{{"--rigctldx"}, "--rigctldx"},
                      Refused{{"--flrigs"}, "--flrigs"},
                      Refused{{"--flrig", "--help"}, "--help"},
                      Refused{{"--rigctld", "--flrig", "COM1"}, "COM1"},
                      // Twice would leave one address unserved.
                      Refused{{"--flrig", "--flrig=12346"}, "--flrig=12346"},
                      Refused{{"--rigctld=4533", "--flrig", "--rigctld"}, "--rigctld"},
                      // Twice would leave one of the files untraced.
                      Refused{{"--trace=a", "--trace=b"}, "--trace=b"},
                      Refused{{"--tracex=a"}, "--tracex=a"},
                      Refused{{"--trace=a", "COM1"}, "COM1"}),
    tq27::testing::CaseName(&Refused::args));

// --port answers the port question, alone or beside the servers, written either way.
struct PortCase {
  std::vector<std::string> args;
  const char* port;
  bool serves_rigctld;
  friend void PrintTo(const PortCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.args);
  }
};

class PortOption : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortOption, AnswersThePortQuestion) {
  const CommandLine line = read_command_line(GetParam().args);
  ASSERT_EQ(line.action, CommandLineAction::run) << line.text;
  EXPECT_EQ(line.port, GetParam().port);
  EXPECT_EQ(line.rigctld.has_value(), GetParam().serves_rigctld);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortOption,
    ::testing::Values(PortCase{{"--port", "1"}, "1", false}, PortCase{{"--port=2"}, "2", false},
                      PortCase{{"--port", "1", "--rigctld", "--flrig"}, "1", true},
                      PortCase{{"--rigctld", "--port", "2"}, "2", true},
                      PortCase{{"--rigctld=4533", "--port=1"}, "1", true},
                      PortCase{{"--trace=line.txt", "--port", "2", "--rigctld"}, "2", true}),
    tq27::testing::CaseName(&PortCase::args));

TEST(CommandLine, NoPortOptionLeavesTheQuestionToTheOperator) {
  EXPECT_EQ(read_command_line({}).port, "");
  EXPECT_EQ(read_command_line({"--rigctld"}).port, "");
}

// Refused with a message that starts as given and points to the help.
struct RefusedText {
  std::vector<std::string> args;
  const char* starts;
  friend void PrintTo(const RefusedText& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.args);
  }
};

class RefusedWithHint : public ::testing::TestWithParam<RefusedText> {};

TEST_P(RefusedWithHint, SaysWhatToWrite) {
  const CommandLine line = read_command_line(GetParam().args);
  EXPECT_EQ(line.action, CommandLineAction::refuse);
  EXPECT_TRUE(line.text.starts_with(GetParam().starts)) << line.text;
  EXPECT_NE(line.text.find("(see tq27 --help)\n"), std::string::npos) << line.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedWithHint,
    ::testing::Values(
        // getopt's optional arguments go after "=": a blank makes the address an argument.
        RefusedText{{"--rigctld", "4533"},
                    "tq27: --rigctld takes its address after \"=\": write --rigctld=4533"},
        RefusedText{{"--flrig", "0.0.0.0:12345"},
                    "tq27: --flrig takes its address after \"=\": write --flrig=0.0.0.0:12345"},
        RefusedText{{"--trace=-", "--rigctld", "4533"},
                    "tq27: --rigctld takes its address after \"=\": write --rigctld=4533"},
        RefusedText{{"--port", "1", "--flrig", "[::1]:12346"},
                    "tq27: --flrig takes its address after \"=\": write --flrig=[::1]:12346"},
        RefusedText{{"--port", "3"}, "tq27: --port: \"3\" is no port; give 1 or 2"},
        RefusedText{{"--port=COM1"}, "tq27: --port: \"COM1\" is no port; give 1 or 2"},
        RefusedText{{"--port"}, "tq27: --port: \"\" is no port; give 1 or 2"},
        RefusedText{{"--port", "1", "--port", "2"}, "tq27: unexpected argument \"--port\""},
        RefusedText{{"--port", "1", "COM1"}, "tq27: unexpected argument \"COM1\""},
        RefusedText{{"--portx"}, "tq27: unexpected argument \"--portx\""}),
    tq27::testing::CaseName(&RefusedText::args));

class RefusedServerAddresses : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedServerAddresses, SayWhyAndPointToHelp) {
  const std::string arg = GetParam();
  const CommandLine line = read_command_line({arg});
  EXPECT_EQ(line.action, CommandLineAction::refuse);
  // The option that holds the bad address is named.
  EXPECT_TRUE(line.text.starts_with("tq27: " + arg.substr(0, arg.find('=')) + ": ")) << line.text;
  EXPECT_NE(line.text.find("see tq27 --help"), std::string::npos) << line.text;
  EXPECT_EQ(line.text.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedServerAddresses,
                         ::testing::Values("--rigctld=", "--rigctld=0", "--rigctld=65536",
                                           "--rigctld=host:", "--rigctld=:4532",
                                           "--rigctld=[::1", "--rigctld=[::1]4532",
                                           "--rigctld=a b", "--rigctld=\x1b[2J:4532",
                                           "--flrig=", "--flrig=70000", "--flrig=[::1"),
                         [](const auto& param_info) { return "Case" + std::to_string(param_info.index); });

}  // namespace
}  // namespace tq27
