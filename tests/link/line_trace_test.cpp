// The line's trace: its text (the time, who, which way, the bytes escaped so that they read
// back exactly), the answers gathered from their reads, who the bytes are put down to, the
// bound with its one older file, and a trace that fails without stopping anything else.

#include "link/line_trace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/process.h"
#include "support/trace_lines.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

// 2027-01-03T14:32:05.123Z.
const system_clock::time_point a_moment = system_clock::time_point(1798986725123ms);

// --- The text -------------------------------------------------------------------------------

struct QuotedCase {
  const char* name;
  std::string bytes;
  const char* quoted;
};

class QuotedBytes : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedBytes, AreWrittenSoThatNoControlByteIsLeftRaw) {
  EXPECT_EQ(quoted_bytes(GetParam().bytes), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuotedBytes,
    ::testing::Values(
        QuotedCase{"Command", "IF;\r", R"("IF;\r")"},
        // The status answer's blanks stay, and show within the quotes.
        QuotedCase{"TrailingBlanks", "IF00014250000     +000000 0002000    ;",
                   R"("IF00014250000     +000000 0002000    ;")"},
        QuotedCase{"LineEnds", "\r\n", R"("\r\n")"},
        // The end-of-file byte a radio's buffer may hold, and a terminal's clear-screen.
        QuotedCase{"ByteTwentySix", std::string("MR\x1a;"), R"("MR\x1A;")"},
        QuotedCase{"EscapeSequence", "\x1b[2J\x07", R"("\x1B[2J\x07")"},
        QuotedCase{"Nul", std::string("I\0F", 3), R"("I\x00F")"},
        QuotedCase{"DeleteAndHighBytes", "\x7f\x9b\xff", R"("\x7F\x9B\xFF")"},
        // Doubled, so that a backslash from the radio is never taken for an escape.
        QuotedCase{"BackslashAndQuote", "a\\x1A\"b", R"("a\\x1A\"b")"},
        QuotedCase{"Empty", "", R"("")"}),
    tq27::testing::CaseName());

TEST(QuotedBytes, EveryByteReadsBackAsItCameAndOnlyPrintableAsciiIsWritten) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string quoted = quoted_bytes(all + "\\x41" + all);
  for (const char c : quoted) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7f)
        << "byte " << static_cast<int>(static_cast<unsigned char>(c));
  }
  EXPECT_EQ(testing::unquoted(quoted), all + "\\x41" + all);
}

struct TimeCase {
  const char* name;
  system_clock::time_point at;
  const char* text;
};

class TraceTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TraceTime, IsUtcToTheMillisecond) { EXPECT_EQ(trace_time(GetParam().at), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Table, TraceTime,
    ::testing::Values(
        TimeCase{"Epoch", system_clock::time_point(0ms), "1970-01-01T00:00:00.000Z"},
        TimeCase{"Afternoon", a_moment, "2027-01-03T14:32:05.123Z"},
        // Cut to the millisecond, never rounded up into the next second.
        TimeCase{"LastMicrosecondOfASecond",
                 system_clock::time_point(1798986725999999us), "2027-01-03T14:32:05.999Z"},
        TimeCase{"NewYear", system_clock::time_point(1830297600000ms), "2028-01-01T00:00:00.000Z"},
        TimeCase{"LeapDay", system_clock::time_point(1835481599001ms), "2028-02-29T23:59:59.001Z"},
        TimeCase{"Before1970", system_clock::time_point(-1ms), "1969-12-31T23:59:59.999Z"}),
    tq27::testing::CaseName());

struct LineCase {
  const char* name;
  const char* who;
  TraceDirection direction;
  std::string bytes;
  TracePieces pieces;
  const char* line;
};

class TraceLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TraceLine, TellsWhenWhoWhichWayAndTheBytes) {
  const LineCase& c = GetParam();
  EXPECT_EQ(trace_line(a_moment, c.who, c.direction, c.bytes, c.pieces), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TraceLine,
    ::testing::Values(
        LineCase{"ScreenSends", "screen", TraceDirection::sent, "IF;\r", {},
                 "2027-01-03T14:32:05.123Z screen sent \"IF;\\r\"\n"},
        LineCase{"ClientSends", "rigctld 127.0.0.1:51234", TraceDirection::sent,
                 "FA00014074000;\r", {},
                 "2027-01-03T14:32:05.123Z rigctld 127.0.0.1:51234 sent \"FA00014074000;\\r\"\n"},
        LineCase{"ReceivedAtOnce", "flrig 127.0.0.1:40000", TraceDirection::received,
                 "FA00014074000;", {1, 0ms},
                 "2027-01-03T14:32:05.123Z flrig 127.0.0.1:40000 received \"FA00014074000;\"\n"},
        LineCase{"ReceivedInPieces", "screen", TraceDirection::received, "ID004;", {6, 12ms},
                 "2027-01-03T14:32:05.123Z screen received \"ID004;\" (6 reads in 12 ms)\n"},
        LineCase{"ControlBytesReceived", "screen", TraceDirection::received, "\x1b[2J", {},
                 "2027-01-03T14:32:05.123Z screen received \"\\x1B[2J\"\n"}),
    tq27::testing::CaseName());

// --- The writer -----------------------------------------------------------------------------

// Each trace line without its time: "screen sent "IF;\r"".
std::vector<std::string> traced(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line.size() > 25 ? line.substr(25) : line);
  }
  return lines;
}

class LineTraceTest : public ::testing::Test {
 protected:
  std::unique_ptr<LineTrace> open(std::uintmax_t bound = trace_file_bound) {
    return LineTrace::open(path, bound, [this] { return now; });
  }
  std::vector<std::string> lines() const { return traced(testing::read_file(path)); }

  testing::TempDir dir{"tq27-trace"};
  std::string path = dir.file("line.trace");
  system_clock::time_point now = a_moment;
};

TEST_F(LineTraceTest, BytesArePutDownToTheScreenUntilACauseClaimsThem) {
  {
    auto trace = open();
    trace->sent("IF;\r");
    {
      const TraceCause client(trace.get(), "rigctld 127.0.0.1:51234");
      trace->sent("FA00014074000;\r");
      {
        // The closing of the line, inside a client's work, and back to the client after it.
        const TraceCause closing(trace.get(), "closing");
        trace->sent("RX;\r");
      }
      trace->sent("FB;\r");
    }
    trace->sent("FA;\r");
  }
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         R"(screen sent "IF;\r")",
                         R"(rigctld 127.0.0.1:51234 sent "FA00014074000;\r")",
                         R"(closing sent "RX;\r")",
                         R"(rigctld 127.0.0.1:51234 sent "FB;\r")",
                         R"(screen sent "FA;\r")",
                     }));
}

TEST_F(LineTraceTest, AnAnswerReadInPiecesIsOneLineTimedByItsFirstPiece) {
  {
    auto trace = open();
    trace->sent("IF;\r");
    now += 15ms;
    const system_clock::time_point first = now;
    for (const char* piece : {"IF000", "14250000   ", "  +000000 0002000    ;"}) {
      trace->received(piece);
      now += 40ms;
    }
    EXPECT_EQ(trace_time(first), "2027-01-03T14:32:05.138Z");
  }
  const std::string text = testing::read_file(path);
  EXPECT_NE(text.find("2027-01-03T14:32:05.138Z screen received "
                      "\"IF00014250000     +000000 0002000    ;\" (3 reads in 80 ms)\n"),
            std::string::npos)
      << text;
}

struct GatheredCase {
  const char* name;
  // What happens after "FA000" was read and before anything else ("" for the end).
  std::function<void(LineTrace&)> then;
  std::vector<std::string> lines;
};

class GatheredBytes : public LineTraceTest, public ::testing::WithParamInterface<GatheredCase> {};

TEST_P(GatheredBytes, AreNeverHeldBackPastTheNextLineOrCause) {
  {
    auto trace = open();
    trace->received("FA000");
    GetParam().then(*trace);
  }
  EXPECT_EQ(lines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GatheredBytes,
    ::testing::Values(
        GatheredCase{"TheNextLineSent",
                     [](LineTrace& trace) { trace.sent("FB;\r"); },
                     {R"(screen received "FA000")", R"(screen sent "FB;\r")"}},
        GatheredCase{"AnotherCause",
                     [](LineTrace& trace) {
                       trace.for_whom("refresh");
                       trace.received("IF;");
                     },
                     {R"(screen received "FA000")", R"(refresh received "IF;")"}},
        // The same cause again is no change: the answer goes on.
        GatheredCase{"TheSameCauseAgain",
                     [](LineTrace& trace) {
                       trace.for_whom("screen");
                       trace.received("14074000;");
                     },
                     {R"(screen received "FA00014074000;" (2 reads in 0 ms))"}},
        GatheredCase{"TheEndOfTheTrace", [](LineTrace&) {}, {R"(screen received "FA000")"}},
        // Two answers in one read end with ";": one line.
        GatheredCase{"AnotherAnswerInTheSameRead",
                     [](LineTrace& trace) { trace.received("14074000;FB00007050000;"); },
                     {R"(screen received "FA00014074000;FB00007050000;" (2 reads in 0 ms))"}}),
    tq27::testing::CaseName());

TEST_F(LineTraceTest, NothingIsWrittenForNoBytes) {
  {
    auto trace = open();
    trace->sent("");
    trace->received("");
  }
  EXPECT_EQ(testing::read_file(path), "");
}

TEST_F(LineTraceTest, AnOldTraceIsAppendedTo) {
  testing::write_file(path, "2027-01-02T10:00:00.000Z screen sent \"ID;\\r\"\n");
  open()->sent("IF;\r");
  EXPECT_EQ(lines(),
            (std::vector<std::string>{R"(screen sent "ID;\r")", R"(screen sent "IF;\r")"}));
}

// --- The bound ------------------------------------------------------------------------------

TEST_F(LineTraceTest, APastTheBoundMovesTheFileToItsOlderOneAndStartsAfresh) {
  const std::uintmax_t line_size = trace_line(a_moment, "screen", TraceDirection::sent,
                                              "FA00000000001;\r").size();
  const std::uintmax_t bound = 3 * line_size + 10;  // three lines fit, not four
  std::vector<std::string> all;
  {
    auto trace = open(bound);
    for (int n = 1; n <= 10; ++n) {
      char line[32];
      std::snprintf(line, sizeof line, "FA%011d;\r", n);
      trace->sent(line);
      all.push_back("screen sent " + quoted_bytes(line));
      struct stat status{};
      ASSERT_EQ(::stat(path.c_str(), &status), 0);
      EXPECT_LE(static_cast<std::uintmax_t>(status.st_size), bound) << "after line " << n;
    }
  }
  // Ten lines: 1-3, 4-6 and 7-9 each filled a file; the latest two files are kept.
  EXPECT_EQ(lines(), std::vector<std::string>(all.begin() + 9, all.end()));
  EXPECT_EQ(traced(testing::read_file(path + ".1")),
            std::vector<std::string>(all.begin() + 6, all.begin() + 9));
  EXPECT_FALSE(testing::file_exists(path + ".2"));
}

TEST_F(LineTraceTest, AnOldTraceAlreadyAtItsBoundMovesBeforeTheFirstLine) {
  testing::write_file(path, std::string(100, 'x') + "\n");
  testing::write_file(path + ".1", "the older trace\n");
  open(100)->sent("IF;\r");
  EXPECT_EQ(testing::read_file(path + ".1"), std::string(100, 'x') + "\n");
  EXPECT_EQ(lines(), std::vector<std::string>{R"(screen sent "IF;\r")"});
}

TEST_F(LineTraceTest, ALineLongerThanTheBoundIsStillWrittenWhole) {
  {
    auto trace = open(10);
    trace->sent("IF;\r");
    trace->sent("FA;\r");
  }
  EXPECT_EQ(lines(), std::vector<std::string>{R"(screen sent "FA;\r")"});
  EXPECT_EQ(traced(testing::read_file(path + ".1")),
            std::vector<std::string>{R"(screen sent "IF;\r")"});
}

TEST_F(LineTraceTest, TheNewFileKeepsTheOldOnesPermissions) {
  { open(); }
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  {
    auto trace = open(60);
    trace->sent("FA00000000001;\r");
    trace->sent("FA00000000002;\r");
  }
  ASSERT_TRUE(testing::file_exists(path + ".1"));
  struct stat status{};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// --- Faults ---------------------------------------------------------------------------------

struct RefusedCase {
  const char* name;
  std::function<std::string(const testing::TempDir&)> path;  // made in the folder
  const char* reason;
};

class RefusedTrace : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTrace, IsTheFileAndTheSystemsReason) {
  testing::TempDir dir{"tq27-trace"};
  const std::string path = GetParam().path(dir);
  try {
    LineTrace::open(path);
    ADD_FAILURE() << "opened " << path;
  } catch (const TraceUnavailable& refused) {
    const std::string text = refused.what();
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedTrace,
    ::testing::Values(
        RefusedCase{"NoSuchFolder",
                    [](const testing::TempDir& dir) { return dir.file("missing/line.trace"); },
                    "No such file or directory"},
        RefusedCase{"AFolder", [](const testing::TempDir& dir) { return dir.path(); },
                    "Is a directory"},
        // Refused at once rather than waited on until some program reads it.
        RefusedCase{"APipeNobodyReads",
                    [](const testing::TempDir& dir) {
                      const std::string fifo = dir.file("fifo");
                      ::mkfifo(fifo.c_str(), 0600);
                      return fifo;
                    },
                    "No such device or address"}),
    tq27::testing::CaseName());

TEST_F(LineTraceTest, AFullDiskStopsTheTraceAndSaysSoOnce) {
  auto trace = LineTrace::open("/dev/full");
  std::vector<std::string> told;
  trace->on_stop = [&told](const std::string& why) { told.push_back(why); };
  trace->sent("IF;\r");
  trace->received("IF00014250000     +000000 0002000    ;");
  trace->sent("FA;\r");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told.front(), "the trace /dev/full stopped: No space left on device");
  EXPECT_EQ(trace->stopped(), told.front());
}

TEST_F(LineTraceTest, AFileThatCannotBeMovedAsideStopsTheTrace) {
  auto trace = open(60);
  trace->sent("FA00000000001;\r");
  ASSERT_EQ(::unlink(path.c_str()), 0);  // the owner took it away
  trace->sent("FA00000000002;\r");
  EXPECT_EQ(trace->stopped(), "the trace " + path + " stopped: cannot move it to " + path +
                                  ".1: No such file or directory");
  trace->sent("FA00000000003;\r");
  EXPECT_FALSE(testing::file_exists(path));
}

TEST_F(LineTraceTest, APipeWhoseReaderWentStopsTheTraceWithoutASignal) {
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto trace = LineTrace::open(fifo);
  trace->sent("IF;\r");
  ::close(reader);
  // The default SIGPIPE would end this test program here.
  trace->sent("FA;\r");
  EXPECT_EQ(trace->stopped(), "the trace " + fifo + " stopped: Broken pipe");
  sigset_t pending;
  sigemptyset(&pending);
  ::sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
}  // namespace tq27
