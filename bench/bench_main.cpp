// Figures a radio-control program is judged by: what it costs while it waits, how closely its
// exchanges keep to their counted pauses, what it writes to the terminal per poll cycle, how
// fast it starts and how much memory it holds. Each figure is printed beside its yardstick.

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bridge_delay_table.h"
#include "e2e/harness.h"
#include "flrig_table.h"
#include "large_csv_table.h"
#include "late_radio_table.h"
#include "log_times.h"
#include "process_memory.h"
#include "shared_radio_table.h"
#include "soak_table.h"

namespace {

using namespace tq27::e2e;
using Clock = std::chrono::steady_clock;

constexpr double count_ms = 1.25;

// User plus system CPU seconds of a process.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0;
  double stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpu_percent_over(pid_t pid, std::chrono::seconds span) {
  const double before = cpu_seconds(pid);
  std::this_thread::sleep_for(span);
  return 100.0 * (cpu_seconds(pid) - before) / static_cast<double>(span.count());
}

void row(const char* what, const std::string& figure, const char* yardstick) {
  std::printf("| %-44s | %-16s | %-30s |\n", what, figure.c_str(), yardstick);
}

std::string fixed(double value, const char* unit) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f%s", value, unit);
  return buffer;
}

struct StatusFigures {
  double period_ms = 0;
  double bytes_per_cycle = 0;
  double peak_mib = 0;
};

// Ten seconds of the status display against a simulator started with `sim_args`.
StatusFigures measure_status_display(std::vector<std::string> sim_args) {
  StatusFigures figures;
  Simulator sim(std::move(sim_args));
  TempDir out;
  TerminalSession session(program_command(), program_options(sim));
  start_program_at_menu(session);
  const std::string pane_log = out.file("pane.bytes");
  session.key("M-d");
  session.wait_for("Receiving", 10s);
  std::this_thread::sleep_for(2s);  // let the screen settle on the radio's values
  const auto before = sim.received().size();
  session.pipe_output(pane_log);
  std::this_thread::sleep_for(10s);
  session.pipe_output("");
  const std::string sent = sim.received().substr(before);
  std::size_t cycles = 0;
  for (auto at = sent.find("IF;"); at != std::string::npos; at = sent.find("IF;", at + 1)) {
    ++cycles;
  }
  if (cycles > 0) {
    figures.bytes_per_cycle =
        static_cast<double>(read_file(pane_log).size()) / static_cast<double>(cycles);
  }
  const auto queries = tq27::bench::received_at(read_file(sim.log_path()), "IF;");
  if (queries.size() > 4) {
    figures.period_ms = (queries.back() - queries[1]) / static_cast<double>(queries.size() - 2) * 1000.0;
  }
  figures.peak_mib =
      static_cast<double>(tq27::bench::process_status_kib(session.pid(), "VmHWM")) / 1024.0;
  session.key("M-x");
  session.wait_for("ALT X to Exit to Dos");
  session.key("M-x");
  session.wait_exit();
  return figures;
}

// The figures of a prompt radio: its waits, pauses, terminal bytes, start-up and memory.
void print_prompt_radio_table() {
  std::printf("| %-44s | %-16s | %-30s |\n", "measure", "figure", "yardstick");
  std::printf("|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(18, '-').c_str(),
              std::string(32, '-').c_str());

  // Start-up and the main menu's wait.
  {
    Simulator sim;
    const auto start = Clock::now();
    TerminalSession session(program_command(), program_options(sim));
    session.wait_for("Which Com Port", 10s);
    const double start_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    row("start to the port question", fixed(start_ms, " ms"), "includes tmux start-up");
    start_program_at_menu(session);
    const pid_t pid = session.pid();
    row("CPU while waiting at the main menu, 10 s", fixed(cpu_percent_over(pid, 10s), " %"),
        "0 % of one core");
    session.key("M-x");
    session.wait_exit();
  }

  // The status display's poll cycle: its period, and the bytes it writes to the terminal with
  // the radio idle and with one field changing every cycle (the transmitter flipping).
  {
    const StatusFigures idle = measure_status_display({});
    row("poll cycle period / its 600 counted pauses", fixed(idle.period_ms / (600 * count_ms), "x"),
        "1.00x (750 ms of pauses)");
    row("terminal bytes per poll cycle, radio idle", fixed(idle.bytes_per_cycle, " B"),
        "0 B: nothing changed");
    row("peak resident memory (status display)", fixed(idle.peak_mib, " MiB"), "a few MiB");
    const StatusFigures changing = measure_status_display({"--toggle-tx"});
    row("terminal bytes per poll cycle, one field changed", fixed(changing.bytes_per_cycle, " B"),
        "the field's 13 cells and a move");
  }

  // The memory read-out's time, and the wait on a memory page.
  {
    Simulator sim;
    TerminalSession session(program_command(), program_options(sim));
    start_program_at_menu(session);
    session.key("M-m");
    session.wait_for("Alt S  Save All Memories to Disk", 60s);
    const std::string log_text = read_file(sim.log_path());
    const auto first = tq27::bench::received_at(log_text, "MR0000;");
    const auto last = tq27::bench::received_at(log_text, "MR1099;");
    if (!first.empty() && !last.empty()) {
      // 110 queries: from the first to the last is 109 pauses.
      const double span_ms = (last.back() - first.front()) * 1000.0;
      row("memory read-out / its 109 x 80 counts", fixed(span_ms / (109 * 80 * count_ms), "x"),
          "1.00x (10.9 s of pauses)");
    }
    const pid_t pid = session.pid();
    row("CPU while waiting on a memory page, 10 s", fixed(cpu_percent_over(pid, 10s), " %"),
        "0 % of one core");
    session.key("M-x");
    session.wait_for("ALT X to Exit to Dos");
    session.key("M-x");
    session.wait_exit();
  }
}

}  // namespace

// Every table; with --late-radio, --bridge, --large-csv or --shared only that one (--shared
// with flrig's rows, which --flrig runs alone). The soak
// runs only when asked for, with --soak [SECONDS] (600 unless given) on a prompt radio, or
// --soak-late [SECONDS [SIMULATOR OPTIONS]] on one that answers late and jittery behind a USB
// adapter (unless other options of tq27-sim's are given).
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  if (only == "--soak" || only == "--soak-late") {
    const long seconds = argc > 2 ? std::stol(argv[2]) : 600;
    tq27::bench::SoakRadio radio{{}, "a prompt radio"};
    if (only == "--soak-late") {
      // As a radio was measured answering: 5 ms and up to 450 ms more, with an FTDI adapter's
      // 16 ms latency timer.
      radio.sim_args = {"--latency", "5", "--jitter", "450", "--adapter", "16"};
      if (argc > 3) radio.sim_args.assign(argv + 3, argv + argc);
      radio.words = "a late radio (tq27-sim";
      for (const std::string& arg : radio.sim_args) radio.words += " " + arg;
      radio.words += ")";
    }
    tq27::bench::print_soak_table(std::chrono::seconds(seconds), radio);
    return 0;
  }
  if (only.empty()) print_prompt_radio_table();
  if (only.empty() || only == "--late-radio") tq27::bench::print_late_radio_table();
  if (only.empty() || only == "--bridge") tq27::bench::print_bridge_delay_table();
  if (only.empty() || only == "--large-csv") tq27::bench::print_large_csv_table();
  if (only.empty() || only == "--shared") tq27::bench::print_shared_radio_table();
  if (only.empty() || only == "--shared" || only == "--flrig") tq27::bench::print_flrig_table();
  return 0;
}
