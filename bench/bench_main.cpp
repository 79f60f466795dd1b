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

#include "e2e/harness.h"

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

long peak_resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Times (seconds) at which the simulator received a chunk holding `text`.
std::vector<double> times_of(const std::string& log_text, const std::string& text) {
  std::vector<double> times;
  std::string hex;
  for (unsigned char c : text) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", c);
    hex += b;
  }
  std::istringstream lines(log_text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    double t = 0;
    std::string direction;
    std::string bytes;
    if (fields >> t >> direction >> bytes && direction == "in" &&
        bytes.find(hex) != std::string::npos) {
      times.push_back(t);
    }
  }
  return times;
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

}  // namespace

int main() {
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

  // The status display's poll cycle: its period, and the bytes it writes to the terminal.
  {
    Simulator sim;
    TempDir out;
    TerminalSession session(program_command(), program_options(sim));
    start_program_at_menu(session);
    const std::string pane_log = out.file("pane.bytes");
    session.key("M-d");
    session.wait_for("Receiving", 10s);
    std::this_thread::sleep_for(2s);  // let the screen settle on the radio's values
    session.pipe_output(pane_log);
    const auto before = sim.received().size();
    std::this_thread::sleep_for(10s);
    session.pipe_output("");
    const std::string log_text = read_file(sim.log_path());
    const auto cycles = times_of(log_text, "IF;");
    double period = 0;
    if (cycles.size() > 4) {
      period = (cycles.back() - cycles[1]) / static_cast<double>(cycles.size() - 2) * 1000.0;
    }
    row("poll cycle period / its 600 counted pauses", fixed(period / (600 * count_ms), "x"),
        "1.00x (750 ms of pauses)");
    const std::string sent = sim.received().substr(before);
    std::size_t in_window = 0;
    for (std::size_t at = sent.find("IF;"); at != std::string::npos; at = sent.find("IF;", at + 1)) {
      ++in_window;
    }
    const double bytes = static_cast<double>(read_file(pane_log).size());
    row("terminal bytes per poll cycle, radio idle",
        fixed(in_window ? bytes / static_cast<double>(in_window) : 0, " B"), "0 B: nothing changed");
    const pid_t pid = session.pid();
    row("peak resident memory (status display)", fixed(static_cast<double>(peak_resident_kib(pid)) / 1024.0, " MiB"),
        "a few MiB");
    session.key("M-x");
    session.wait_for("ALT X to Exit to Dos");
    session.key("M-x");
    session.wait_exit();
  }

  // One field changing every cycle: the demo radio's transmitter keyed on every status query.
  {
    Simulator sim({"--toggle-tx"});
    TempDir out;
    TerminalSession session(program_command(), program_options(sim));
    start_program_at_menu(session);
    const std::string pane_log = out.file("pane.bytes");
    session.key("M-d");
    session.wait_for("Receiving", 10s);
    std::this_thread::sleep_for(2s);
    const auto before = sim.received().size();
    session.pipe_output(pane_log);
    std::this_thread::sleep_for(10s);
    session.pipe_output("");
    const std::string sent = sim.received().substr(before);
    std::size_t cycles = 0;
    for (std::size_t at = sent.find("IF;"); at != std::string::npos; at = sent.find("IF;", at + 1)) {
      ++cycles;
    }
    const double bytes = static_cast<double>(read_file(pane_log).size());
    row("terminal bytes per poll cycle, one field changed",
        fixed(cycles ? bytes / static_cast<double>(cycles) : 0, " B"), "about the field's 13 cells");
    session.key("M-x");
    session.wait_for("ALT X to Exit to Dos");
    session.key("M-x");
    session.wait_exit();
  }

  // The memory read-out's time, and the wait on a memory page.
  {
    Simulator sim;
    TerminalSession session(program_command(), program_options(sim));
    start_program_at_menu(session);
    session.key("M-m");
    session.wait_for("Alt S  Save All Memories to Disk", 60s);
    const std::string log_text = read_file(sim.log_path());
    const auto first = times_of(log_text, "MR0000;");
    const auto last = times_of(log_text, "MR1099;");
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
  return 0;
}
