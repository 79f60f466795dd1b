/*
 * Measures how fast shared-radio calls are answered and what polling clients do to the status
 * display's cycle. The first table runs the same probes against tq27 at its main menu, tq27 at its
 * status display and a reference flrig, one after the other, and prints them side by side with
 * ratios to the reference. The second runs the display for ten seconds without clients and again
 * with two polling threads. The results of a probe run are matched to the probes by index, so
 * every run must yield one entry per probe, even when its server has gone.
 */
#include "flrig_table.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "flrig_client.h"
#include "line_watch.h"
#include "request_figures.h"
#include "rigctl_client.h"
#include "shared_run.h"

namespace tq27::bench {
namespace {

using namespace tq27::e2e;
using Clock = std::chrono::steady_clock;

constexpr double count_ms = 1.25;

// One kind of call; a set alternates between its frequencies so that every one changes the
// radio. rig.get_mode comes last: flrig 1.4.7's TS-440 driver may fall over on it.
struct FlrigProbe {
  // Also the row's label in the table.
  const char* method;
  // Empty for a read, which then sends no parameter and has no \"on the line\" row.
  std::vector<double> frequencies;
};

// The order here is the order of calls and of rows, and the index into each run's figures.
const std::vector<FlrigProbe>& probes() {
  static const std::vector<FlrigProbe> all = {
      {"rig.get_vfo", {}},
      {"rig.set_frequency", {7074000, 7075000}},
      {"rig.get_mode", {}},
  };
  return all;
}

struct ProbeFigures {
  std::vector<double> ms;       // until the answer, good ones only
  std::vector<double> line_ms;  // a set's, until its command was on the line
  int refused = 0;              // a fault, another HTTP status or no answer
  int not_on_line = 0;          // a set answered whose command did not come within 2 s
  std::string refusal;
};

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs the probes in turn on a single connection; `sim_log` must be the log of the simulator
// behind that port, or no set would be found on the line.
std::vector<ProbeFigures> run_probes(int port, const std::string& sim_log) {
  FlrigClient client(port);
  const LineWatch line(sim_log);
  UnevenGaps gaps;
  std::vector<ProbeFigures> figures;
  for (const FlrigProbe& probe : probes()) {
    ProbeFigures& f = figures.emplace_back();
    for (int i = 0; i < requests_per_kind; ++i) {
      const bool is_set = !probe.frequencies.empty();
      // With two frequencies the calls alternate: 7074000 for even i, 7075000 for odd.
      const double hz = is_set ? probe.frequencies[i % probe.frequencies.size()] : 0;
      // Marked before the request goes out, because the command may reach the log before the
      // answer comes back.
      const std::size_t from = line.mark();
      const auto sent = Clock::now();
      const auto answer = client.call(probe.method, is_set ? double_param(hz) : "");
      if (!answer || !answer->reply.ok) {
        ++f.refused;
        // Keeps the latest reason only. The word \"closed\" is what how_it_ended searches for, so
        // the two must change together.
        f.refusal = answer ? answer->reply.text : "no answer, the connection closed";
      } else {
        f.ms.push_back(answer->ms);
        if (is_set) {
          const auto [on_a, on_b] = frequency_commands(static_cast<long long>(hz));
          // The two seconds start once the answer is in, whereas the figure itself counts from the
          // request's sending.
          const auto on_line = line.wait_for(from, on_a, on_b, std::chrono::seconds(2));
          if (on_line) {
            f.line_ms.push_back(ms_between(sent, *on_line));
          } else {
            ++f.not_on_line;
          }
        }
      }
      // A server that has gone answers nothing more.
      if (!client.connected()) {
        // The lost call is already counted, so only those after it are added: with 10 calls and
        // the loss at i = 3, 1 + 6 = 7. The next probe fails at its first call and counts all of
        // its calls the same way.
        f.refused += requests_per_kind - 1 - i;
        break;
      }
      std::this_thread::sleep_for(gaps.next());
    }
  }
  return figures;
}

// Debian's flrig under Xvfb on its own tq27-sim, started by scripts/flrig-reference.
struct FlrigReference {
  // Each way of failing fills why_not, and the caller must find it empty before using the port.
  // The port is picked beforehand because the script is told which one to use.
  FlrigReference() : port(free_local_port()) {
    for (const char* program : {"flrig", "Xvfb"}) {
      if (run_capture(std::string("command -v ") + program).empty()) {
        why_not = std::string(program) + " is not installed";
        return;
      }
    }
    process = testing::ChildProcess({TQ27_FLRIG_REFERENCE, "--build", TQ27_BUILD_DIR, "--port",
                                     std::to_string(port), "--dir", dir.path()},
                                    {}, true);
    // The script's first line is its sign of readiness; any other line is kept as the reason for
    // skipping flrig.
    const std::string first = process.read_line();
    if (first != "port " + std::to_string(port)) {
      why_not = first.empty() ? "scripts/flrig-reference ended without a word" : first;
    }
  }
  std::string sim_log() const { return dir.file("sim.log"); }
  // When flrig closed the connection: on which call, and the script's last words on it (the
  // shell's report of a crash); empty while it still runs.
  std::string how_it_ended(const std::vector<ProbeFigures>& figures) {
    // Finds the first probe that lost the connection. A loss ends its probe's loop, so it is still
    // that probe's last refusal; later probes carry the same text, but the search stops before
    // them.
    std::size_t lost = 0;
    while (lost < figures.size() && figures[lost].refusal.find("closed") == std::string::npos) {
      ++lost;
    }
    // The script ends within a moment of flrig; then its output has ended too.
    if (lost == figures.size() || process.wait_exit(std::chrono::seconds(10)) < 0) return "";
    std::string last_words;
    // Reads on to an empty line, which is also what the end of the output gives, and keeps the
    // line before it.
    for (std::string line = process.read_line(); !line.empty(); line = process.read_line()) {
      last_words = line;
    }
    return std::string("  flrig 1.4.7 ended on ") + probes()[lost].method + ": " + last_words +
           "\n";
  }

  // Declared before the process, so it is destroyed after it: the script's folder outlasts the
  // script.
  TempDir dir{"tq27-bench-flrig"};
  int port;
  testing::ChildProcess process;
  std::string why_not;  // empty when flrig takes connections
};

// The poll cycle's period at the status display over ten seconds, with an flrig client asking
// rig.get_vfo, rig.get_mode and rig.get_ptt and a rigctld client asking f, m, v and s, each
// four times a second, when `polling`; their good answers and requests.
struct PollingFigures {
  double cycle_ms = 0;
  int flrig_good = 0;
  int flrig_asked = 0;
  int rigctld_good = 0;
  int rigctld_asked = 0;
};

// Both runs start the program with the same arguments, so the clients are the only difference
// between their cycles.
PollingFigures polled_cycle(bool polling) {
  SharedRun run({}, {}, true);
  run.status_display();
  std::atomic<bool> stop{false};
  // The threads share this without a lock: each writes only its own two counters, and they are
  // read after the joins. The threads hold references to locals, so they must be joined before
  // returning.
  PollingFigures figures;
  std::vector<std::thread> pollers;
  const auto quarter = std::chrono::milliseconds(250);
  if (polling) {
    pollers.emplace_back([&] {
      FlrigClient client(run.flrig_port);
      while (!stop) {
        // Taken before the calls, so their time is part of the quarter second: calls of 30 ms in
        // all leave a sleep of 220 ms. If they take longer than 250 ms the sleep ends at once and
        // the rate drops.
        const auto next = Clock::now() + quarter;
        for (const char* method : {"rig.get_vfo", "rig.get_mode", "rig.get_ptt"}) {
          const auto answer = client.call(method);
          ++figures.flrig_asked;
          if (answer && answer->reply.ok) ++figures.flrig_good;
        }
        std::this_thread::sleep_until(next);
      }
    });
    pollers.emplace_back([&] {
      RigctlClient client(run.port);
      while (!stop) {
        const auto next = Clock::now() + quarter;
        for (const char* request : {"f", "m", "v", "s"}) {
          const auto answer = client.ask(request);
          ++figures.rigctld_asked;
          if (answer && answer->ok()) ++figures.rigctld_good;
        }
        std::this_thread::sleep_until(next);
      }
    });
  }
  // A byte offset into the log; cycles before it, from the display's start, stay out of the
  // figure.
  const std::size_t from = read_file(run.sim.log_path()).size();
  std::this_thread::sleep_for(10s);
  // Seen only at the top of a round, so each join waits for the round under way.
  stop = true;
  for (std::thread& poller : pollers) poller.join();
  figures.cycle_ms = cycle_ms_since(run.sim, from);
  return figures;
}

// A median of 12 ms against 8 ms is a ratio of 1.5; a dash stands where either side has no good
// answers.
std::string ratio(const std::vector<double>& ours, const std::vector<double>& theirs) {
  const double base = median(theirs);
  return ours.empty() || base <= 0 ? std::string("-") : fixed_ratio(median(ours) / base);
}

void print_requests_table() {
  std::vector<ProbeFigures> menu;
  std::vector<ProbeFigures> display;
  {
    // One program serves both runs, the menu first, since status_display() then moves it on. The
    // block ends it before the reference starts, so the two are not timed side by side.
    SharedRun run({}, {}, true);
    menu = run_probes(run.flrig_port, run.sim.log_path());
    run.status_display();
    display = run_probes(run.flrig_port, run.sim.log_path());
  }
  // Filled with empty entries beforehand, so that the rows below can be printed when flrig is
  // skipped.
  std::vector<ProbeFigures> flrig(probes().size());
  std::string flrig_note;
  {
    FlrigReference reference;
    if (reference.why_not.empty()) {
      flrig = run_probes(reference.port, reference.sim_log());
      flrig_note = reference.how_it_ended(flrig);
    } else {
      flrig_note = "  flrig's rows skipped: " + reference.why_not + "\n";
    }
  }
  std::printf("\nThe radio shared with flrig clients (tq27 --flrig), on tq27-sim, against Debian's "
              "flrig 1.4.7\nwith its TS-440 driver on its own tq27-sim (scripts/flrig-reference). "
              "One client on one\nkept-alive connection, HTTP/1.1 POSTs as fldigi sends them; each "
              "call %d times at the same\nuneven gaps as the rigctld rows; medians (worst); the "
              "ratio is to flrig's median. A set's\nanswer is timed as rigctld's is, from the "
              "request to the answer's end; \"on the line\" is from\nthe request until the "
              "simulator's log holds its command.\n\n",
              requests_per_kind);
  const auto print_row = [](const std::string& name, const std::string& menu_ms,
                            const std::string& menu_ratio, const std::string& display_ms,
                            const std::string& display_ratio, const std::string& flrig_ms) {
    std::printf("| %-31s | %-22s | %-8s | %-22s | %-8s | %-22s |\n", name.c_str(),
                menu_ms.c_str(), menu_ratio.c_str(), display_ms.c_str(), display_ratio.c_str(),
                flrig_ms.c_str());
  };
  print_row("call", "tq27 main menu", "ratio", "tq27 status display", "ratio", "flrig 1.4.7");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(33, '-').c_str(),
              std::string(24, '-').c_str(), std::string(10, '-').c_str(),
              std::string(24, '-').c_str(), std::string(10, '-').c_str(),
              std::string(24, '-').c_str());
  for (std::size_t i = 0; i < probes().size(); ++i) {
    print_row(probes()[i].method, ms_text(menu[i].ms), ratio(menu[i].ms, flrig[i].ms),
              ms_text(display[i].ms), ratio(display[i].ms, flrig[i].ms), ms_text(flrig[i].ms));
    if (probes()[i].frequencies.empty()) continue;
    // A set gets a second row, for the time until its command was in the log.
    print_row(std::string(probes()[i].method) + ", on the line", ms_text(menu[i].line_ms),
              ratio(menu[i].line_ms, flrig[i].line_ms), ms_text(display[i].line_ms),
              ratio(display[i].line_ms, flrig[i].line_ms), ms_text(flrig[i].line_ms));
  }
  std::printf("%s", flrig_note.c_str());
  for (std::size_t i = 0; i < probes().size(); ++i) {
    // The medians above leave out refused calls, so their number is told here, server by server.
    for (const auto& [who, figures] :
         {std::pair<const char*, const ProbeFigures*>{"tq27 main menu", &menu[i]},
          {"tq27 status display", &display[i]},
          {"flrig 1.4.7", &flrig[i]}}) {
      if (figures->refused > 0) {
        std::printf("  %s, %s: %d of %d refused (last: %s)\n", who, probes()[i].method,
                    figures->refused, requests_per_kind, figures->refusal.c_str());
      }
      if (figures->not_on_line > 0) {
        std::printf("  %s, %s: %d answered without the command on the line within 2 s\n", who,
                    probes()[i].method, figures->not_on_line);
      }
    }
  }
  std::fflush(stdout);
}

void print_cycle_table() {
  std::printf("\n| %-52s | %-24s | %-26s |\n",
              "the status display's poll cycle, --rigctld --flrig", "figure", "yardstick");
  std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(26, '-').c_str(),
              std::string(28, '-').c_str());
  const auto row = [](const std::string& what, const std::string& figure, const char* yardstick) {
    std::printf("| %-52s | %-24s | %-26s |\n", what.c_str(), figure.c_str(), yardstick);
    std::fflush(stdout);
  };
  // 600 counts of 1.25 ms are 750 ms, so a period of 765 ms prints as 1.02.
  const PollingFigures alone = polled_cycle(false);
  row("period, no client", fixed_ratio(alone.cycle_ms / (600 * count_ms)),
      "1.00x of 750 ms pauses");
  const PollingFigures polled = polled_cycle(true);
  // Without a measured cycle on both sides there is no ratio to give.
  row("flrig and rigctld clients polling 4/s, against none",
      alone.cycle_ms > 0 && polled.cycle_ms > 0 ? fixed_ratio(polled.cycle_ms / alone.cycle_ms)
                                                : std::string("no cycle"),
      "within 1.05x");
  row("  flrig: rig.get_vfo/get_mode/get_ptt good answers",
      std::to_string(polled.flrig_good) + " of " + std::to_string(polled.flrig_asked), "all");
  row("  rigctld: f/m/v/s good answers",
      std::to_string(polled.rigctld_good) + " of " + std::to_string(polled.rigctld_asked), "all");
}

}  // namespace

void print_flrig_table() {
  print_requests_table();
  print_cycle_table();
}

}  // namespace tq27::bench
