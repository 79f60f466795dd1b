#pragma once
// Holds every answer the clients got against the simulated radio's own log, as Jepsen holds a
// history against its model:
//  - a read answers what the radio said after the last set that client had answered OK before
//    it (one ahead of it in a pipeline too: a client's answers come in its requests' order);
//  - a set answered OK is on the line exactly once; one that timed out or was refused never;
//  - every request gets one answer at most, and one within a few seconds of its turn (the
//    answer before it) unless its client left;
//  - nothing switches VFO or mode ("FN", "MD") while the transmitter is keyed (only the keyers
//    key, and they switch nothing), and the program leaves the radio receiving;
//  - after a read-out's save or a load, the memory file (PVN440.MEM) equals the radio's memory.

#include <optional>
#include <string>
#include <vector>

#include "history.h"
#include "simulated_line.h"

namespace tq27::simulation {

struct Violation {
  std::string rule;
  std::string detail;
  std::optional<std::size_t> request;  // the history's index
  TimePoint from{};  // the part of the radio's log that shows it
  TimePoint to{};
};

struct CheckInput {
  const History& history;
  // The radio's log (SimulatedLine) and the radio as it ended.
  const std::vector<HeardCommand>& heard;
  const std::vector<SentAnswer>& answers;
  const tq27sim::RadioModel& radio;
  TimePoint program_ended;
  // PVN440.MEM's bytes when a read-out saved it or the load wrote it into the radio.
  std::optional<std::string> memory_file;
};

struct CheckResult {
  std::vector<Violation> violations;
  std::size_t answers_checked = 0;
};

CheckResult check_history(const CheckInput& input);

// The rule broken, the requests of that client up to the one that broke it, and the radio's
// log in the time that shows it.
std::string violation_report(const CheckInput& input, const Violation& violation);

}  // namespace tq27::simulation
