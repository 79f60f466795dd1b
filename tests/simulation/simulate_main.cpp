// tq27-simulate: the simulation's long runs, by hand or from scripts/bench --simulate.
//   tq27-simulate [--profile NAME] [--seeds N] [--first SEED] [--seed SEED] [--quiet]
// Runs N seeds from FIRST (or the one SEED) with the radio profile NAME (prompt, adapter,
// late-once, jittery, lossy, silent, harsh) and prints each failing seed, then the figures:
// seeds, seeds a second, answers checked. Exits 1 when any seed broke a rule.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "radio_profile.h"
#include "seed_run.h"

int main(int argc, char** argv) {
  using namespace tq27::simulation;
  std::string profile = "prompt";
  std::uint64_t first = 1;
  std::uint64_t count = 1000;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--profile" && has_value) {
      profile = argv[++i];
    } else if (arg == "--seeds" && has_value) {
      count = std::stoull(argv[++i]);
    } else if (arg == "--first" && has_value) {
      first = std::stoull(argv[++i]);
    } else if (arg == "--seed" && has_value) {
      first = std::stoull(argv[++i]);
      count = 1;
    } else if (arg == "--quiet") {
      quiet = true;
    } else {
      std::fprintf(stderr,
                   "usage: tq27-simulate [--profile NAME] [--seeds N] [--first SEED] "
                   "[--seed SEED] [--quiet]\n");
      return 2;
    }
  }
  if (!known_profile(profile)) {
    std::fprintf(stderr, "tq27-simulate: no profile \"%s\"; the profiles:", profile.c_str());
    for (const std::string& name : profile_names()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  use_scratch_folder();
  const auto began = std::chrono::steady_clock::now();
  std::uint64_t failed = 0;
  std::uint64_t answers = 0;
  std::uint64_t requests = 0;
  long long simulated_ms = 0;
  std::string failing;
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    const SeedResult result = run_seed(profile, seed);
    answers += result.answers_checked;
    requests += result.requests;
    simulated_ms += result.simulated_ms;
    if (count == 1) std::printf("%s\n", result.summary.c_str());
    if (result.failures.empty()) continue;
    ++failed;
    failing += " " + std::to_string(seed);
    if (!quiet || failed <= 3) std::printf("%s\n", failure_text(result).c_str());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("profile %s: %llu seeds from %llu, %llu failed%s%s\n", profile.c_str(),
              static_cast<unsigned long long>(count), static_cast<unsigned long long>(first),
              static_cast<unsigned long long>(failed), failed > 0 ? ":" : "",
              failing.substr(0, 400).c_str());
  std::printf("%.1f s, %.0f seeds/s, %llu requests, %llu answers checked, %.0f s simulated\n",
              seconds, static_cast<double>(count) / seconds,
              static_cast<unsigned long long>(requests), static_cast<unsigned long long>(answers),
              static_cast<double>(simulated_ms) / 1000.0);
  return failed > 0 ? 1 : 0;
}
