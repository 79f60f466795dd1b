#include "late_radio_table.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "log_times.h"
#include "support/crlf_lines.h"

namespace tq27::bench {
namespace {

using namespace tq27::e2e;
using Clock = std::chrono::steady_clock;

constexpr int adapter_ms = 16;  // an FTDI adapter's default latency timer
constexpr double counted_pauses_s = 109 * 80 * 1.25 / 1000;
constexpr int memory_lines = 110;

// Lines of the saved file that are not the radio's; a missing line counts as damaged.
int damaged_lines(const std::string& saved, const std::string& radio) {
  const std::vector<std::string> got = testing::crlf_lines(saved);
  const std::vector<std::string> held = testing::crlf_lines(radio);
  int damaged = 0;
  for (int i = 0; i < memory_lines; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (k >= got.size() || k >= held.size() || got[k] != held[k]) ++damaged;
  }
  return damaged;
}

// Which of two texts shows first; 0 when neither did within the deadline.
int wait_for_either(const TerminalSession& session, const std::string& first,
                    const std::string& second, std::chrono::milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  while (Clock::now() < until) {
    const std::string screen = session.screen_text();
    if (screen.find(first) != std::string::npos) return 1;
    if (screen.find(second) != std::string::npos) return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

struct ReadOut {
  std::string outcome;  // empty when the pages came and the file was saved
  double seconds = 0;
  int damaged = 0;
};

// Alt M, then Alt S, against a radio behind the adapter, with the simulator's `line` options.
ReadOut read_out_at(std::vector<std::string> line) {
  ReadOut result;
  TempDir files;
  const std::string radio_file = files.file("radio.mem");
  line.insert(line.end(), {"--adapter", std::to_string(adapter_ms), "--dump", radio_file});
  Simulator sim(line);
  TerminalSession session(program_command(), program_options(sim));
  if (!session.wait_for("Which Com Port  1 or 2 ?", 10s)) return {"no port question"};
  session.type("1");
  session.key("Enter");
  if (wait_for_either(session, "Any Key to Continue", "No communications", 15s) != 1) {
    return {"no start-up: no-communications report"};
  }
  session.key("Space");
  if (!session.wait_for("ALT X to Exit to Dos")) return {"no main menu"};

  session.key("M-m");
  if (!session.wait_for("Alt S  Save All Memories to Disk", 90s)) return {"no memory pages"};
  const std::string saved = session.workdir() + "/PVN440.MEM";
  session.key("M-s");
  const auto until = Clock::now() + 10s;
  while (!file_exists(saved) && Clock::now() < until) std::this_thread::sleep_for(20ms);
  if (!file_exists(saved)) return {"not saved"};
  session.key("M-x");
  session.wait_for("ALT X to Exit to Dos");
  session.key("M-x");
  session.wait_exit();
  sim.stop();  // writes the radio's channels

  const std::string log_text = read_file(sim.log_path());
  const auto first = received_at(log_text, "MR0000;");
  const auto last = received_at(log_text, "MR1099;");
  if (!first.empty() && !last.empty()) result.seconds = last.back() - first.front();
  result.damaged = damaged_lines(read_file(saved), read_file(radio_file));
  return result;
}

}  // namespace

void print_late_radio_table() {
  std::printf("\nMemory read-out, radio late behind a %d ms USB adapter; counted pauses "
              "109 x 80 x 1.25 ms = %.1f s\n\n",
              adapter_ms, counted_pauses_s);
  std::printf("| %-21s | %-16s | %-14s | %-24s |\n", "radio delay", "read-out",
              "/ its pauses", "damaged lines of 110");
  std::printf("|%s|%s|%s|%s|\n", std::string(23, '-').c_str(), std::string(18, '-').c_str(),
              std::string(16, '-').c_str(), std::string(26, '-').c_str());
  struct Row {
    std::string delay;
    std::vector<std::string> line;
  };
  std::vector<Row> rows;
  for (const int delay_ms : {0, 20, 40, 80, 150}) {
    rows.push_back({std::to_string(delay_ms) + " ms", {"--latency", std::to_string(delay_ms)}});
  }
  // A late radio that has nothing for one channel: the channel itself is lost, no other.
  rows.push_back({"150 ms, 17 unanswered", {"--latency", "150", "--no-answer", "MR0017"}});
  // Off after the identification: what a read-out costs when nothing answers.
  rows.push_back({"silent", {"--silent", "--faults-after", "1"}});
  for (const Row& row : rows) {
    const ReadOut r = read_out_at(row.line);
    const std::string& delay = row.delay;
    if (!r.outcome.empty()) {
      std::printf("| %-21s | %-60s |\n", delay.c_str(), r.outcome.c_str());
      std::fflush(stdout);
      continue;
    }
    char seconds[32];
    char ratio[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", r.seconds);
    std::snprintf(ratio, sizeof ratio, "%.2fx", r.seconds / counted_pauses_s);
    std::printf("| %-21s | %-16s | %-14s | %-24d |\n", delay.c_str(), seconds, ratio, r.damaged);
    std::fflush(stdout);
  }
}

}  // namespace tq27::bench
