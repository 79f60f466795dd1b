#include "sim_options.h"

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace tq27sim {
namespace {

using std::chrono::milliseconds;

TEST(SimOptions, DefaultsAreAPlainTs440) {
  const auto parsed = parse_options({});
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->model, Model::ts440);
  EXPECT_EQ(parsed.options->latency, milliseconds(5));
  EXPECT_FALSE(parsed.options->demo);
  EXPECT_FALSE(parsed.options->faults.silent);
  EXPECT_FALSE(parsed.options->faults.drop_after);
  // A radio as regular as a clock, straight on the pty.
  EXPECT_EQ(parsed.options->jitter, Duration::zero());
  EXPECT_EQ(parsed.options->adapter, Duration::zero());
}

TEST(SimOptions, TakesEveryOption) {
  const auto parsed = parse_options({"--model", "r5000", "--link", "/tmp/r", "--log", "l.log",
                                     "--latency", "2.5", "--memory", "m", "--dump", "d", "--demo",
                                     "--silent", "--late", "40", "--stray", "--garbage", "--flood",
                                     "--control-bytes", "--drop-after", "7", "--unknown", "silent",
                                     "--faults-after", "9", "--jitter", "30", "--adapter", "16",
                                     "--seed", "4294967295", "--no-answer", "MR0017",
                                     "--no-answer", "FB"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const SimOptions& o = *parsed.options;
  EXPECT_EQ(o.model, Model::r5000);
  EXPECT_EQ(o.link, "/tmp/r");
  EXPECT_EQ(o.log, "l.log");
  EXPECT_EQ(o.latency, std::chrono::microseconds(2500));
  EXPECT_EQ(o.memory, "m");
  EXPECT_EQ(o.dump, "d");
  EXPECT_TRUE(o.demo);
  EXPECT_TRUE(o.faults.silent && o.faults.stray && o.faults.garbage && o.faults.flood &&
              o.faults.control_bytes && o.faults.unknown_silent);
  EXPECT_EQ(o.faults.late, milliseconds(40));
  EXPECT_EQ(o.faults.drop_after, 7);
  EXPECT_EQ(o.faults.after, 9);
  EXPECT_EQ(o.jitter, milliseconds(30));
  EXPECT_EQ(o.adapter, milliseconds(16));
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.faults.no_answer, (std::vector<std::string>{"MR0017", "FB"}));
}

struct BadLine {
  std::vector<std::string> args;
  const char* says;
  friend void PrintTo(const BadLine& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.args);
  }
};

class BadCommandLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLines, AreRefusedWithAReason) {
  const auto parsed = parse_options(GetParam().args);
  EXPECT_FALSE(parsed.options);
  EXPECT_NE(parsed.error.find(GetParam().says), std::string::npos) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLines,
    ::testing::Values(BadLine{{"--model", "ts930"}, "ts930"}, BadLine{{"--model"}, "--model"},
                      BadLine{{"--latency", "-1"}, "-1"}, BadLine{{"--latency", "5ms"}, "5ms"},
                      BadLine{{"--latency", "nan"}, "nan"}, BadLine{{"--late"}, "--late"},
                      BadLine{{"--drop-after", "0"}, "0"}, BadLine{{"--drop-after", "2x"}, "2x"},
                      BadLine{{"--faults-after", "-1"}, "-1"}, BadLine{{"--faults-after"}, "--faults-after"},
                      BadLine{{"--link"}, "--link"}, BadLine{{"--dump", ""}, "--dump"},
                      BadLine{{"--unknown", "loud"}, "--unknown"},
                      BadLine{{"--frobnicate"}, "--frobnicate"}, BadLine{{"ts440"}, "ts440"},
                      BadLine{{"--adapter", "-16"}, "-16"}, BadLine{{"--jitter"}, "--jitter"},
                      BadLine{{"--seed", "-1"}, "-1"}, BadLine{{"--seed", "4294967296"}, "4294967296"},
                      BadLine{{"--seed"}, "--seed"}, BadLine{{"--no-answer"}, "--no-answer"},
                      BadLine{{"--no-answer", ""}, "--no-answer"}),
    tq27::testing::CaseName(&BadLine::args));

TEST(SimOptions, HelpAndVersionAreNotErrors) {
  const auto help = parse_options({"--demo", "--help"});
  EXPECT_TRUE(help.help);
  EXPECT_FALSE(help.version);
  const auto version = parse_options({"--version", "--frobnicate"});
  EXPECT_TRUE(version.version);
  EXPECT_TRUE(version.error.empty()) << version.error;
}

// Every option the simulator takes, as it would be given: the help must describe each one on a
// line of its own, so that an option added to the parser is not left out of --help.
class DescribedOptions : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(DescribedOptions, AreTakenAndDescribed) {
  const std::vector<std::string>& args = GetParam();
  EXPECT_TRUE(parse_options(args).options) << parse_options(args).error;
  EXPECT_NE(usage_text().find("\n  " + args.front() + " "), std::string::npos)
      << args.front() << " is not described in:\n"
      << usage_text();
}

INSTANTIATE_TEST_SUITE_P(
    EveryOption, DescribedOptions,
    ::testing::Values(std::vector<std::string>{"--model", "r5000"},
                      std::vector<std::string>{"--link", "/tmp/r"},
                      std::vector<std::string>{"--log", "l"},
                      std::vector<std::string>{"--latency", "3"},
                      std::vector<std::string>{"--memory", "m"},
                      std::vector<std::string>{"--dump", "d"},
                      std::vector<std::string>{"--demo"}, std::vector<std::string>{"--toggle-tx"},
                      std::vector<std::string>{"--unknown", "silent"},
                      std::vector<std::string>{"--jitter", "2"},
                      std::vector<std::string>{"--seed", "7"},
                      std::vector<std::string>{"--adapter", "16"},
                      std::vector<std::string>{"--silent"},
                      std::vector<std::string>{"--late", "9"}, std::vector<std::string>{"--stray"},
                      std::vector<std::string>{"--garbage"}, std::vector<std::string>{"--flood"},
                      std::vector<std::string>{"--control-bytes"},
                      std::vector<std::string>{"--faults-after", "2"},
                      std::vector<std::string>{"--drop-after", "2"},
                      std::vector<std::string>{"--no-answer", "MR0017"}),
    tq27::testing::CaseName());

TEST(SimOptions, HelpSaysWhatIsPrinted) {
  EXPECT_NE(usage_text().find("prints the path of the pseudo-terminal's slave"),
            std::string::npos);
  EXPECT_NE(usage_text().find("  --version "), std::string::npos);
  EXPECT_NE(usage_text().find("  -h, --help "), std::string::npos);
}

}  // namespace
}  // namespace tq27sim
