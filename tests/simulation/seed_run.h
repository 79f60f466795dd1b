#pragma once
// One run of the simulation: a seed and a radio profile give the radio, the clients and the
// screen changes; the real program (the main menu and its screens, RadioLine, RadioLink, the
// sharing server and both protocols' handlers) runs on the simulated line, clock, keyboard and
// sockets; the checker reads the history. The same seed and profile give the same run.

#include <cstdint>
#include <string>
#include <vector>

#include "history_checker.h"

namespace tq27::simulation {

struct SeedResult {
  std::uint64_t seed = 0;
  std::string profile;
  std::vector<std::string> failures;  // each a violation's report; empty when the run held
  std::size_t requests = 0;
  std::size_t answers_checked = 0;
  std::size_t line_commands = 0;
  long long simulated_ms = 0;
  std::string summary;  // the radio, the clients and the keys, for a failing seed's report
};

// Makes a new folder under /tmp the current one, once a process: a read-out saves its file
// there. It is removed when the process ends.
void use_scratch_folder();

SeedResult run_seed(const std::string& profile, std::uint64_t seed);

// "seed 17 (profile late-once) broke 2 rule(s); replay: tq27-simulate --profile late-once
// --seed 17", the run's summary and the first three reports.
std::string failure_text(const SeedResult& result);

}  // namespace tq27::simulation
