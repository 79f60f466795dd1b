// The built simulator, met over its pseudo-terminal as tq27 meets it.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "sim_process.h"
#include "support/case_names.h"
#include "support/status_answer.h"

namespace tq27sim::testing {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

const std::string power_on_status = tq27::if_answer({});

struct Exchange {
  const char* sent;
  std::string answer;
};

TEST(SimOverThePty, AnswersQueriesAsTheRadio) {
  SimProcess sim;
  ASSERT_FALSE(sim.pty_path().empty());
  Port port(sim.pty_path());
  const std::vector<Exchange> exchanges = {
      {"ID;\r", "ID004;"},
      {"IF;\r", power_on_status},
      {"FA;\r", "FA00014250000;"},
      {"fb;\r", "FB00007050000;"},
      {"MR0015;\r", "MR0 150001425000020    ;"},
      {"MR1 91;", "MR1 910000715000010    ;"},
      {"M\rR\r0\r0\r1\r5;\r", "MR0 150001425000020    ;"},  // carriage returns skipped
      {"ZZ;\r", "?;"},
      {"MR0100;\r", "?;"},
      {"MR1089;\r", "?;"},
      // Set commands are not answered: only the query behind them is.
      // VFO B keeps its own mode: the MD1 was VFO A's.
      {"FA00003700000;\rMD1;\rSP1;\rFN1;\rIF;\r",
       tq27::if_answer({.hz = 7'050'000, .mode = '2', .function = '1', .split = '1'})},
      {"FA;FB00021200000;FB;", "FA00003700000;FB00021200000;"},
  };
  for (const auto& exchange : exchanges) {
    port.write(exchange.sent);
    EXPECT_EQ(port.read_until(exchange.answer), exchange.answer) << exchange.sent;
  }
}

TEST(SimOverThePty, KeepsItsStateWhileThePortIsClosed) {
  SimProcess sim;
  {
    Port port(sim.pty_path());
    port.write("SP1;\rMW0 440001812300030    ;\rMW1 940001816000030    ;\r");
    port.write("ID;\r");  // nothing to read before this answer: the writes were silent
    EXPECT_EQ(port.read(6), "ID004;");
  }
  {
    Port port(sim.pty_path());
    port.write("MR0044;\rMR1094;\rMR0094;\rIF;\r");
    const std::string expected = std::string("MR0 440001812300030    ;") +
                                 "MR1 940001816000030    ;" + "MR0 940000000000000    ;" +
                                 tq27::if_answer({.split = '1'});
    EXPECT_EQ(port.read(expected.size(), 3s), expected);
  }
}

TEST(SimOverThePty, AnswersOnTheLinesSchedule) {
  SimProcess sim;
  Port port(sim.pty_path());
  port.write("IF;\r");
  ASSERT_EQ(port.read(38), power_on_status);
  const auto& arrivals = port.arrivals();
  // 3 characters of command, 5 ms, 38 characters of answer at 2.29 ms each.
  EXPECT_GE(arrivals.back(), microseconds(3 * 2290 + 5000 + 38 * 2290 - 1000));
  EXPECT_LT(arrivals.back(), milliseconds(250));
  EXPECT_GE(arrivals.front(), microseconds(3 * 2290 + 5000));
  // Byte by byte, not in one lump.
  EXPECT_GE(arrivals.back() - arrivals.front(), microseconds(30 * 2290));

  port.write("ID;\r");
  ASSERT_EQ(port.read(6), "ID004;");
  EXPECT_GE(port.arrivals().back(), microseconds(9 * 2290 + 5000));
}

// Groups of bytes that reached the port together (less than `gap` apart).
std::size_t lumps(const std::vector<microseconds>& arrivals, microseconds gap) {
  std::size_t count = arrivals.empty() ? 0 : 1;
  for (std::size_t i = 1; i < arrivals.size(); ++i) {
    if (arrivals[i] - arrivals[i - 1] >= gap) ++count;
  }
  return count;
}

TEST(SimOverThePty, AnAdapterPassesAnswersOnInPackets) {
  SimProcess sim({"--adapter", "16", "--jitter", "20", "--seed", "3"});
  Port port(sim.pty_path());
  port.write("IF;\r");
  ASSERT_EQ(port.read(38), power_on_status);
  // 87 ms of characters leave the adapter at its 16 ms ticks: six packets or so, not 38 bytes
  // one by one.
  const std::size_t packets = lumps(port.arrivals(), milliseconds(8));
  EXPECT_GE(packets, 3u);
  EXPECT_LE(packets, 7u);
  port.write("ID;\rFA;\r");
  EXPECT_EQ(port.read(20), "ID004;FA00014250000;");
}

TEST(SimOverThePty, LogsEveryByteBothWays) {
  TempDir dir;
  const std::string log = dir.file("sim.log");
  std::string answers;
  const std::string sent = "ID;\rIF;\rFA00007000000;\rFA;\rQQ;\r";
  {
    SimProcess sim({"--log", log});
    Port port(sim.pty_path());
    port.write("ID;\r");
    answers += port.read(6);
    port.write("IF;\rFA00007000000;\rFA;\rQQ;\r");
    answers += port.read(38 + 14 + 2);
    EXPECT_EQ(sim.stop(), 0);
  }
  const std::string text = read_file(log);
  EXPECT_EQ(logged_bytes(text, "in"), sent);
  EXPECT_EQ(logged_bytes(text, "out"), answers);
  EXPECT_EQ(answers, "ID004;" + power_on_status + "FA00007000000;?;");
  const std::regex line_format(R"(\d+\.\d{6} (in|out) [0-9A-F]+)");
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_TRUE(std::regex_match(line, line_format)) << line;
  }
  EXPECT_EQ(count, 2 + 4);  // two chunks in, four answers out
}

TEST(SimOverThePty, MemoryFileInAndDumpOut) {
  TempDir dir;
  std::string file;
  for (int ch = 0; ch < 100; ++ch) {
    const std::string rr{char('0' + ch / 10), char('0' + ch % 10)};
    file += "\"MR0 " + rr + "000" + std::to_string(10'000'000 + ch * 1000) + "20    ;\"\r\n";
  }
  for (int ch = 90; ch < 100; ++ch) {
    file += "\"MR1 " + std::to_string(ch) + "0002" + std::to_string(1'000'000 + ch) + "10    ;\"\r\n";
  }
  write_file(dir.file("in.mem"), file);
  SimProcess sim({"--memory", dir.file("in.mem"), "--dump", dir.file("out.mem")});
  {
    Port port(sim.pty_path());
    port.write("MR0007;\r");
    EXPECT_EQ(port.read(24), "MR0 070001000700020    ;");
    port.write("MR1092;\r");
    EXPECT_EQ(port.read(24), "MR1 920002100009210    ;");
    port.write("MW0 070000350000030    ;\rID;\r");
    EXPECT_EQ(port.read(6), "ID004;");
  }
  EXPECT_EQ(sim.stop(), 0);
  std::string expected = file;
  const std::string old_line = "\"MR0 070001000700020    ;\"";
  expected.replace(expected.find(old_line), old_line.size(), "\"MR0 070000350000030    ;\"");
  EXPECT_EQ(read_file(dir.file("out.mem")), expected);
}

TEST(SimOverThePty, DumpsTheDefaultChannelsOnSigint) {
  TempDir dir;
  SimProcess sim({"--dump", dir.file("out.mem")});
  {
    Port port(sim.pty_path());
    port.write("ID;");
    ASSERT_EQ(port.read(6), "ID004;");
  }
  EXPECT_FALSE(std::ifstream(dir.file("out.mem")).good()) << "dumped only at the end";
  // SIGINT, as from the keyboard, ends it the same way as SIGTERM.
  EXPECT_EQ(sim.stop(SIGINT), 0);
  const std::string dump = read_file(dir.file("out.mem"));
  EXPECT_EQ(dump.size(), 110u * 28u);
  EXPECT_EQ(dump.substr(0, 28), "\"MR0 000000184000010    ;\"\r\n");
}

TEST(SimCommandLine, RefusesABadMemoryFileBeforeOpeningAnything) {
  TempDir dir;
  write_file(dir.file("short.mem"), "\"MR0 000000184000010    ;\"\r\n");
  for (const std::string& path : {dir.file("short.mem"), dir.file("missing.mem")}) {
    SimProcess sim({"--memory", path, "--link", dir.file("radio")});
    EXPECT_TRUE(sim.pty_path().empty());
    EXPECT_EQ(sim.wait_exit(5s), 1) << path;
    struct stat info {};
    EXPECT_NE(::lstat(dir.file("radio").c_str(), &info), 0);
  }
  SimProcess bad_option({"--latency", "soon"});
  EXPECT_EQ(bad_option.wait_exit(5s), 2);
}

TEST(SimCommandLine, LinkIsMadeReplacedAndRemoved) {
  TempDir dir;
  const std::string link = dir.file("radio");
  ASSERT_EQ(::symlink("/dev/pts/no-such-pty", link.c_str()), 0);  // left by a crash
  {
    SimProcess sim({"--link", link});
    char target[256] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), sim.pty_path());
    Port port(link);
    port.write("ID;\r");
    EXPECT_EQ(port.read(6), "ID004;");
    EXPECT_EQ(sim.stop(), 0);
  }
  struct stat info {};
  EXPECT_NE(::lstat(link.c_str(), &info), 0);

  write_file(link, "a real file");
  SimProcess refused({"--link", link});
  EXPECT_EQ(refused.wait_exit(5s), 1);
  EXPECT_EQ(read_file(link), "a real file");
}

TEST(SimModels, R5000IdentifiesAsAReceiver) {
  SimProcess sim({"--model", "r5000"});
  Port port(sim.pty_path());
  port.write("ID;\rTX;\rIF;\r");
  const std::string expected = "ID005;?;" + power_on_status;
  EXPECT_EQ(port.read(expected.size()), expected);
}

// PTT from a network client reaches the radio as "TX;" and "RX;": the log shows both, and the
// status answer's position 29 follows them on the transceiver only.
struct TransmitCase {
  const char* name;
  const char* model;
  const char* keyed;    // position 29 after "TX;"
  const char* unknown;  // what "TX;" itself gets back
};

class SimTransmitter : public ::testing::TestWithParam<TransmitCase> {};

TEST_P(SimTransmitter, FollowsTxAndRxAndLogsThem) {
  const TransmitCase& c = GetParam();
  TempDir dir;
  const std::string log = dir.file("sim.log");
  {
    SimProcess sim({"--model", c.model, "--log", log});
    Port port(sim.pty_path());
    port.write("TX;\rIF;\r");
    const std::string unknown = c.unknown;
    const std::string answers = port.read(unknown.size() + 38);
    ASSERT_EQ(answers.size(), unknown.size() + 38);
    EXPECT_EQ(answers.substr(0, unknown.size()), unknown);
    EXPECT_EQ(answers.substr(unknown.size() + 28, 1), c.keyed);
    port.write("RX;\rIF;\r");
    const std::string released = port.read(38);
    ASSERT_EQ(released.size(), 38u);
    EXPECT_EQ(released.substr(28, 1), "0");
    EXPECT_EQ(sim.stop(), 0);
  }
  EXPECT_EQ(logged_bytes(read_file(log), "in"), "TX;\rIF;\rRX;\rIF;\r");
}

INSTANTIATE_TEST_SUITE_P(Models, SimTransmitter,
                         ::testing::Values(TransmitCase{"Ts440s", "ts440", "1", ""},
                                           // A receiver: no transmitter to key.
                                           TransmitCase{"R5000", "r5000", "0", "?;"}),
                         tq27::testing::CaseName());

TEST(SimDemo, OperatorChangesAreToldWithAutoInformation) {
  SimProcess sim({"--demo"});
  Port port(sim.pty_path());
  port.write("AI1;\r");
  // Within a few seconds the operator turns the dial, keys up or changes mode.
  const std::string told = port.read(38, 10s);
  ASSERT_EQ(told.size(), 38u);
  EXPECT_EQ(told.substr(0, 2), "IF");
  EXPECT_NE(told, power_on_status);
}

TEST(SimFaults, SilentAndUnknownSilentSayNothing) {
  {
    SimProcess sim({"--silent"});
    Port port(sim.pty_path());
    port.write("ID;\rIF;\rZZ;\r");
    EXPECT_EQ(port.read(1, 400ms), "");
  }
  SimProcess sim({"--unknown", "silent"});
  Port port(sim.pty_path());
  port.write("ZZ;\rMR0100;\rID;\r");
  EXPECT_EQ(port.read(8, 1s), "ID004;");
}

TEST(SimFaults, StrayLateGarbageAndControlBytes) {
  {
    SimProcess sim({"--stray"});
    Port port(sim.pty_path());
    port.write("ID;\rFA;\r");
    EXPECT_EQ(port.read(7 + 15), "xID004;xFA00014250000;");
  }
  {
    SimProcess sim({"--late", "150"});
    Port port(sim.pty_path());
    port.write("ID;\r");
    EXPECT_EQ(port.read(6), "ID004;");
    EXPECT_GE(port.arrivals().front(), milliseconds(150));
  }
  {
    SimProcess sim({"--garbage"});
    Port port(sim.pty_path());
    port.write("IF;\r");
    const std::string garbage = port.read(38);
    ASSERT_EQ(garbage.size(), 38u);
    EXPECT_NE(garbage.substr(0, 2), "IF");
    for (const char c : garbage) EXPECT_TRUE(c > ' ' && c < 0x7f) << int(c);
  }
  {
    SimProcess sim({"--control-bytes"});
    Port port(sim.pty_path());
    port.write("IF;\rMR0015;\rFA;\r");
    const std::string answers = port.read(38 + 24 + 14);
    ASSERT_EQ(answers.size(), 38u + 24u + 14u);
    EXPECT_NE(answers.substr(0, 38).find("\x1b[2J"), std::string::npos);
    EXPECT_NE(answers.substr(38, 24).find(std::string("\x07\x00\x9b", 3)), std::string::npos);
    EXPECT_EQ(answers.substr(62), "FA00014250000;");
  }
}

TEST(SimFaults, FaultsAfterSparesTheFirstCommands) {
  {
    SimProcess sim({"--silent", "--faults-after", "3"});
    Port port(sim.pty_path());
    port.write("ID;\rSP1;\rFA;\rFB;\rID;\r");
    EXPECT_EQ(port.read(20), "ID004;FA00014250000;");
    EXPECT_EQ(port.read(1, 300ms), "");
  }
  {
    SimProcess sim({"--stray", "--late", "100", "--faults-after", "1"});
    Port port(sim.pty_path());
    port.write("ID;\r");
    EXPECT_EQ(port.read(6), "ID004;");
    EXPECT_LT(port.arrivals().back(), 100ms);
    port.write("ID;\r");
    EXPECT_EQ(port.read(7), "xID004;");
    EXPECT_GE(port.arrivals().front(), 100ms);
  }
}

TEST(SimFaults, NoAnswerLeavesOneCommandUnansweredAndObeysIt) {
  SimProcess sim({"--no-answer", "MR0017", "--no-answer", "SP1"});
  Port port(sim.pty_path());
  port.write("MR0017;\rMR0018;\rSP1;\rIF;\r");
  const std::string answers = port.read(24 + 38);
  ASSERT_EQ(answers.size(), 24u + 38u);
  EXPECT_EQ(answers.substr(0, 6), "MR0 18");
  EXPECT_EQ(answers.substr(24, 2), "IF");
  EXPECT_EQ(answers[24 + 32], '1');  // split is on
  EXPECT_EQ(port.read(1, 300ms), "");
}

TEST(SimFaults, FloodComesAtOnceOnTheFirstQueryOnly) {
  SimProcess sim({"--flood"});
  Port port(sim.pty_path());
  port.write("FA;\r");
  const std::string flood = port.read(600);
  ASSERT_GT(flood.size(), 512u);
  EXPECT_EQ(flood.substr(0, 14), "FA00014250000;");
  // All of it well within the time 512 paced characters would take.
  EXPECT_LT(port.arrivals().back(), milliseconds(512 * 2290 / 1000 / 2));
  EXPECT_EQ(port.drain(200ms).size() % 14, 0u);
  port.write("ID;\r");
  EXPECT_EQ(port.read(6), "ID004;");
}

TEST(SimFaults, DropAfterClosesTheLineLikeAPulledCable) {
  TempDir dir;
  const std::string link = dir.file("radio");
  SimProcess sim({"--drop-after", "2", "--log", dir.file("sim.log"), "--link", link});
  Port port(sim.pty_path());
  port.write("ID;\rFA;\rFB;\r");  // the third is never heard
  EXPECT_EQ(port.read(20), "ID004;FA00014250000;");
  EXPECT_EQ(sim.wait_exit(5s), 0);
  const std::string log = read_file(dir.file("sim.log"));
  EXPECT_NE(log.find(" drop"), std::string::npos);
  EXPECT_EQ(logged_bytes(log, "out"), "ID004;FA00014250000;");
  struct stat info {};
  EXPECT_NE(::lstat(link.c_str(), &info), 0);
}

}  // namespace
}  // namespace tq27sim::testing
