// The link with its trace: the trace holds exactly the bytes that went to the radio and came
// from it, a write the port took in parts as those parts, and tracing changes nothing of what
// the link does on the line or when.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "link/line_trace.h"
#include "link/radio_line.h"
#include "link/radio_link.h"
#include "support/fake_serial_port.h"
#include "support/process.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;

// Each trace line's direction and bytes, as written.
struct Traced {
  std::string direction;
  std::string quoted;
  bool operator==(const Traced&) const = default;
};

std::vector<Traced> traced(const std::string& text) {
  std::vector<Traced> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // "2027-...Z screen sent "IF;\r"": the direction is the word before the first quote.
    const std::size_t quote = line.find('"');
    const std::size_t word = line.rfind(' ', quote - 2) + 1;
    std::string quoted = line.substr(quote);
    quoted = quoted.substr(0, quoted.rfind('"') + 1);
    out.push_back({line.substr(word, quote - 1 - word), quoted});
  }
  return out;
}

// A screen's exchanges on a slow line: a write the transmit buffer takes three bytes at a
// time, an answer whole at once, one that comes late and in two pieces, and one with control
// bytes. The line's events (writes, takes, sleeps) in order.
std::vector<std::string> run_exchanges(LineTrace* trace) {
  testing::FakeSerial serial;
  serial.line->transmit_room = 3;
  serial.line->respond = [](const std::string& line) -> std::string {
    if (line == "IF;") return "IF00014250000     +000000 0002000    ;";
    if (line == "MR0000;") return std::string("MR0\x1b[2J\x1a;");
    return {};
  };
  serial.line->arrivals = {{400ms, "FA000"}, {410ms, "14250000;"}};
  LinkHooks hooks = serial.hooks();
  hooks.trace = trace;
  RadioLink link(hooks);
  link.open({"COM1", 2});
  link.send_line("IF;");
  link.settle(150);
  link.take_answer();
  link.send_line("FA;");
  link.settle(150);
  link.take_answer();
  link.send_line("MR0000;");
  link.take_answer_when_whole(80);
  link.close();
  return serial.line->events;
}

TEST(TracedLink, TheTraceHoldsTheLinesBytesAndChangesNothingOnTheLine) {
  testing::TempDir dir{"tq27-trace"};
  const std::string path = dir.file("line.trace");
  const std::vector<std::string> untraced = run_exchanges(nullptr);
  std::vector<std::string> events;
  {
    auto trace = LineTrace::open(path);
    events = run_exchanges(trace.get());
  }
  EXPECT_EQ(events, untraced);

  // One line each write the port took, as it took it (three bytes at most); one line each
  // answer, however it was read.
  std::vector<Traced> writes;
  for (const std::string& event : events) {
    if (event.starts_with("write ")) writes.push_back({"sent", quoted_bytes(event.substr(6))});
  }
  std::vector<Traced> sent;
  std::vector<Traced> received;
  for (const Traced& line : traced(testing::read_file(path))) {
    (line.direction == "sent" ? sent : received).push_back(line);
  }
  EXPECT_EQ(sent, writes);
  std::string all_sent;
  for (const Traced& line : sent) all_sent += line.quoted.substr(1, line.quoted.size() - 2);
  EXPECT_EQ(all_sent, R"(IF;\rFA;\rMR0000;\r)");
  EXPECT_EQ(received, (std::vector<Traced>{
                          {"received", R"("IF00014250000     +000000 0002000    ;")"},
                          {"received", R"("FA00014250000;")"},
                          {"received", R"("MR0\x1B[2J\x1A;")"},
                      }));
  EXPECT_NE(testing::read_file(path).find("\"FA00014250000;\" (2 reads in "), std::string::npos)
      << testing::read_file(path);
}

}  // namespace
}  // namespace tq27
