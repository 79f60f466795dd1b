#include "shared_radio_table.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "request_figures.h"
#include "rigctl_client.h"
#include "shared_run.h"

namespace tq27::bench {
namespace {

using namespace tq27::e2e;
using Clock = std::chrono::steady_clock;

constexpr double count_ms = 1.25;
constexpr int samples = requests_per_kind;

// One kind of request, alternating between its forms so that every set changes something.
struct Probe {
  const char* name;
  std::vector<std::string> requests;
};

const std::vector<Probe>& probes() {
  static const std::vector<Probe> all = {
      {"get_freq", {"f"}},
      {"get_mode", {"m"}},
      {"set_freq", {"F 7074000", "F 7075000"}},
      {"set_mode", {"M LSB 0", "M USB 0"}},
      {"set_vfo", {"V VFOB", "V VFOA"}},
      {"set_split_vfo", {"S 1 VFOB", "S 0 VFOA"}},
      {"set_ptt", {"T 1", "T 0"}},
  };
  return all;
}

// What one server gave for each probe: the latencies of its good answers, and the others.
struct ProbeFigures {
  std::vector<double> ms;
  int refused = 0;  // answered with an error or not at all
  std::string refusal;
};

std::vector<ProbeFigures> run_probes(int port) {
  RigctlClient client(port);
  UnevenGaps gaps;
  std::vector<ProbeFigures> figures;
  for (const Probe& probe : probes()) {
    ProbeFigures& f = figures.emplace_back();
    for (int i = 0; i < samples; ++i) {
      const auto answer = client.ask(probe.requests[i % probe.requests.size()]);
      if (answer && answer->ok()) {
        f.ms.push_back(answer->ms);
      } else {
        ++f.refused;
        f.refusal = answer ? answer->text : "no answer";
      }
      std::this_thread::sleep_for(gaps.next());
    }
  }
  return figures;
}

// The poll cycle's period over ten seconds while `clients` each ask f, m, v and s ten times
// a second on their own connections.
double reading_cycle_ms(int clients) {
  SharedRun run;
  run.status_display();
  std::atomic<bool> stop{false};
  std::vector<std::thread> pollers;
  for (int i = 0; i < clients; ++i) {
    pollers.emplace_back([&run, &stop] {
      RigctlClient client(run.port);
      while (!stop) {
        const auto next = Clock::now() + std::chrono::milliseconds(100);
        for (const char* request : {"f", "m", "v", "s"}) client.ask(request);
        std::this_thread::sleep_until(next);
      }
    });
  }
  const std::size_t from = read_file(run.sim.log_path()).size();
  std::this_thread::sleep_for(10s);
  stop = true;
  for (std::thread& poller : pollers) poller.join();
  return cycle_ms_since(run.sim, from);
}

// Clients setting the frequency `per_second` times a second each, for ten seconds, at the
// status display: the cycle's period and what became of the sets.
struct SettingFigures {
  double cycle_ms = 0;
  int sets = 0;
  int done = 0;        // RPRT 0
  int timed_out = 0;   // RPRT -5
  int other = 0;       // anything else, or no answer
  int done_unsent = 0;  // RPRT 0 with its command never on the line
  int timed_out_sent = 0;  // RPRT -5 with its command on the line all the same
};

SettingFigures setting_cycle(int clients, int per_second) {
  SharedRun run;
  run.status_display();
  std::atomic<bool> stop{false};
  std::vector<SettingFigures> each(static_cast<std::size_t>(clients));
  std::vector<std::vector<std::pair<long long, std::string>>> sent(each.size());
  std::vector<std::thread> setters;
  for (int c = 0; c < clients; ++c) {
    setters.emplace_back([&, c] {
      RigctlClient client(run.port);
      const auto step = std::chrono::microseconds(1000000 / per_second);
      // Every set a frequency of its own, so its command can be found on the line.
      long long hz = 7000000 + 50000LL * c;
      while (!stop) {
        const auto next = Clock::now() + step;
        hz += 10;
        const auto answer = client.ask("F " + std::to_string(hz));
        sent[c].emplace_back(hz, answer ? answer->text : "");
        std::this_thread::sleep_until(next);
      }
    });
  }
  const std::size_t from = read_file(run.sim.log_path()).size();
  std::this_thread::sleep_for(10s);
  stop = true;
  for (std::thread& setter : setters) setter.join();
  SettingFigures figures;
  figures.cycle_ms = cycle_ms_since(run.sim, from);
  // The simulator may still be taking the last set off the line.
  run.sim.wait_quiet();
  const std::string line = run.sim.received();
  for (const auto& client_sets : sent) {
    for (const auto& [hz, text] : client_sets) {
      ++figures.sets;
      const auto [on_a, on_b] = frequency_commands(hz);
      const bool on_line =
          line.find(on_a) != std::string::npos || line.find(on_b) != std::string::npos;
      if (text == "RPRT 0\n") {
        ++figures.done;
        if (!on_line) ++figures.done_unsent;
      } else if (text == "RPRT -5\n") {
        ++figures.timed_out;
        if (on_line) ++figures.timed_out_sent;
      } else {
        ++figures.other;
      }
    }
  }
  return figures;
}

void print_requests_table() {
  std::vector<ProbeFigures> menu;
  std::vector<ProbeFigures> display;
  {
    SharedRun run;
    menu = run_probes(run.port);
    run.status_display();
    display = run_probes(run.port);
  }
  std::vector<ProbeFigures> hamlib;
  {
    Simulator sim;
    const int port = free_local_port();
    testing::ChildProcess rigctld({"rigctld", "-m", "2002", "-r", sim.link_path(), "-s", "4800",
                                   "-T", "127.0.0.1", "-t", std::to_string(port)});
    hamlib = run_probes(port);
  }
  std::printf("\nEach request %d times, medians (worst); the ratio is to rigctld -m 2002's median "
              "on its own tq27-sim.\nA set's time is until its answer, which tq27 gives once its "
              "command is on the line.\n\n",
              samples);
  std::printf("| %-13s | %-22s | %-8s | %-22s | %-8s | %-22s |\n", "request", "tq27 main menu",
              "ratio", "tq27 status display", "ratio", "rigctld -m 2002");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(15, '-').c_str(), std::string(24, '-').c_str(),
              std::string(10, '-').c_str(), std::string(24, '-').c_str(),
              std::string(10, '-').c_str(), std::string(24, '-').c_str());
  const auto ratio = [](const ProbeFigures& ours, const ProbeFigures& theirs) {
    const double base = median(theirs.ms);
    return ours.ms.empty() || base <= 0 ? std::string("-") : fixed_ratio(median(ours.ms) / base);
  };
  for (std::size_t i = 0; i < probes().size(); ++i) {
    std::printf("| %-13s | %-22s | %-8s | %-22s | %-8s | %-22s |\n", probes()[i].name,
                ms_text(menu[i].ms).c_str(), ratio(menu[i], hamlib[i]).c_str(),
                ms_text(display[i].ms).c_str(), ratio(display[i], hamlib[i]).c_str(),
                ms_text(hamlib[i].ms).c_str());
  }
  for (std::size_t i = 0; i < probes().size(); ++i) {
    for (const auto& [who, figures] : {std::pair<const char*, const ProbeFigures*>{"tq27 main menu",
                                                                                  &menu[i]},
                                       {"tq27 status display", &display[i]},
                                       {"rigctld -m 2002", &hamlib[i]}}) {
      if (figures->refused == 0) continue;
      std::printf("  %s, %s: %d of %d refused (last: %s)\n", who, probes()[i].name,
                  figures->refused, samples, figures->refusal.c_str());
    }
  }
  std::fflush(stdout);
}

}  // namespace

void print_shared_radio_table() {
  std::printf("\nThe radio shared with Hamlib clients (tq27 --rigctld), on tq27-sim\n");
  print_requests_table();
  std::printf("\n| %-52s | %-24s | %-26s |\n", "the status display's poll cycle", "figure",
              "yardstick");
  std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(26, '-').c_str(),
              std::string(28, '-').c_str());
  const auto row = [](const std::string& what, const std::string& figure, const char* yardstick) {
    std::printf("| %-52s | %-24s | %-26s |\n", what.c_str(), figure.c_str(), yardstick);
    std::fflush(stdout);
  };
  const double alone = reading_cycle_ms(0);
  row("period, no client", fixed_ratio(alone / (600 * count_ms)), "1.00x of 750 ms pauses");
  const auto against_alone = [alone](double period) {
    return alone > 0 && period > 0 ? fixed_ratio(period / alone) : std::string("no cycle");
  };
  for (const int clients : {1, 4}) {
    row(std::to_string(clients) + (clients == 1 ? " client" : " clients") +
            " asking f/m/v/s 10/s, against none",
        against_alone(reading_cycle_ms(clients)), "within 1.05x");
  }
  struct SettingLoad {
    int clients;
    int per_second;
    const char* yardstick;
  };
  for (const SettingLoad load : {SettingLoad{2, 10, "within 1.3x"},
                                 SettingLoad{4, 50, "within 1.5x"}}) {
    const SettingFigures f = setting_cycle(load.clients, load.per_second);
    const std::string who = std::to_string(load.clients) + " clients setting F " +
                            std::to_string(load.per_second) + "/s";
    row(who + ", against none", against_alone(f.cycle_ms), load.yardstick);
    row("  sets: RPRT 0 / RPRT -5 / other",
        std::to_string(f.done) + " / " + std::to_string(f.timed_out) + " / " +
            std::to_string(f.other) + " of " + std::to_string(f.sets),
        "RPRT -5 allowed");
    row("  RPRT 0 without its command on the line", std::to_string(f.done_unsent), "0");
    row("  RPRT -5 with its command on the line", std::to_string(f.timed_out_sent), "0");
  }
}

}  // namespace tq27::bench
