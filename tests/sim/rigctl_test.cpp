// The simulator met by an independent client: Hamlib's rigctl, with its own TS-440S backend,
// reads and sets the simulated radio over the pty at 4800 baud.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "sim_process.h"
#include "support/case_names.h"

namespace tq27sim::testing {
namespace {

// Hamlib's number for the TS-440S (`rigctl -l`).
constexpr const char* hamlib_ts440 = "2002";

using tq27::testing::output_lines;

bool rigctl_installed() { return !output_lines("command -v rigctl").empty(); }

// rigctl with its cache off (every get goes to the radio) and its retries and time-outs
// bounded, under a time limit of its own; its complaints go to `errors`.
std::string rigctl(const std::string& port, const std::string& commands,
                   const std::string& errors) {
  return std::string("timeout 60 rigctl -m ") + hamlib_ts440 + " -r " + port +
         " -s 4800 -C cache_timeout=0,retry=2,timeout=1000 " + commands + " 2>" + errors;
}

struct LineCase {
  const char* name;
  std::vector<std::string> sim_args;
  friend void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }
};

class RigctlAgrees : public ::testing::TestWithParam<LineCase> {};

TEST_P(RigctlAgrees, ReadsAndSetsFrequencyModeAndVfo) {
  if (!rigctl_installed()) GTEST_SKIP() << "rigctl is not installed (libhamlib-utils)";
  TempDir dir;
  std::vector<std::string> args = GetParam().sim_args;
  args.insert(args.end(), {"--log", dir.file("sim.log")});
  SimProcess sim(args);

  const std::vector<std::string> got = output_lines(
      rigctl(sim.pty_path(), "f m v F 7055000 f M LSB 0 m V VFOB v F 21012340 f",
             dir.file("rigctl.err")));
  // A mode is followed by its passband, which is Hamlib's own figure.
  const std::vector<std::string> expected = {"14250000", "USB", "passband", "VFOA", "7055000",
                                             "LSB",      "passband", "VFOB", "21012340"};
  ASSERT_EQ(got.size(), expected.size())
      << ::testing::PrintToString(got) << "\n" << read_file(dir.file("rigctl.err"));
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (expected[i] == "passband") {
      EXPECT_TRUE(std::regex_match(got[i], std::regex("[0-9]+"))) << i << ": " << got[i];
    } else {
      EXPECT_EQ(got[i], expected[i]) << i;
    }
  }
  sim.stop();
  // The sets reached the radio as its own commands; with VFO B selected, "F" sets VFO B.
  const std::string sent = logged_bytes(read_file(dir.file("sim.log")), "in");
  for (const char* command : {"FA00007055000;", "MD1;", "FN1;", "FB00021012340;"}) {
    EXPECT_NE(sent.find(command), std::string::npos) << command << " in " << sent;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RigctlAgrees,
    ::testing::Values(LineCase{"Prompt", {}},
                      // A slow, irregular radio behind a USB adapter: a client that reads up to
                      // the ";" still gets whole answers.
                      LineCase{"LateBehindAnAdapter",
                               {"--latency", "60", "--jitter", "40", "--adapter", "16"}}),
    tq27::testing::CaseName());

}  // namespace
}  // namespace tq27sim::testing
