#pragma once
// The simulator's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "radio_model.h"
#include "sim_clock.h"

namespace tq27sim {

struct FaultOptions {
  bool silent = false;         // never answers
  Duration late{0};            // added to every answer's latency
  bool stray = false;          // a stray "x" before each answer
  bool garbage = false;        // printable garbage of the answer's length instead
  bool flood = false;          // the first query's answer repeated past 512 bytes, at once
  bool control_bytes = false;  // escape and control bytes inside IF and MR answers
  std::optional<long> drop_after;  // the pty is closed after this many commands
  long after = 0;  // the answer faults spare this many commands first (ID gets through)
  bool unknown_silent = false;     // no "?;" for an unknown command
  // Commands (their text without ";") never answered, as a channel the radio has nothing
  // for; not spared by `after`.
  std::vector<std::string> no_answer;
};

struct SimOptions {
  Model model = Model::ts440;
  std::string link;    // symbolic link made to the pty's slave
  std::string log;     // every byte in and out, with times
  std::string memory;  // channels to start with
  std::string dump;    // channels written here on exit
  Duration latency = std::chrono::milliseconds(5);
  Duration jitter{0};          // a random extra 0..jitter on each answer's latency
  Duration adapter{0};         // a USB adapter's latency timer between radio and pty; 0: none
  std::uint32_t seed = 4800;   // the random jitter and garbage: one seed, the same run
  bool demo = false;
  bool toggle_tx = false;  // the transmitter flips at every status query (benchmarks)
  FaultOptions faults;
};

struct ParsedOptions {
  std::optional<SimOptions> options;  // set when the command line was good
  bool help = false;
  bool version = false;
  std::string error;  // why it was not
};

ParsedOptions parse_options(const std::vector<std::string>& args);
std::string usage_text();

}  // namespace tq27sim
