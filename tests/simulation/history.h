#pragma once
// What the clients asked and what they were answered: the history the checker reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim_world.h"

namespace tq27::simulation {

enum class Protocol { rigctld, flrig };

// What a request means, as the checker needs it.
enum class Meaning {
  set_frequency,   // of the VFO in use; `value` is unique in the run
  read_frequency,  // of the VFO in use
  key,             // transmit
  unkey,           // receive
  read_ptt,
  to_vfo_a,        // the VFO in use becomes A
  to_vfo_b,
  read_other,      // a read the checker does not hold to a value (VFO, VFO B)
  cut,             // half a request, the client gone before the rest
};

enum class Outcome {
  unanswered,  // no answer came (the client left, or the run ended first)
  ok,          // RPRT 0, a value, or flrig's answer
  timed_out,   // RPRT -5, or flrig's fault that the radio did not answer
  refused,     // any other error or fault
};

struct Request {
  std::uint64_t client = 0;  // the connection, from 1
  Protocol protocol = Protocol::rigctld;
  std::string role;
  Meaning meaning = Meaning::read_other;
  long long value = 0;
  std::string text;  // as written, shortened for a report
  TimePoint sent_at{};
  std::optional<TimePoint> answered_at;
  std::string answer;  // as it came, shortened for a report
  Outcome outcome = Outcome::unanswered;
  std::optional<long long> read_value;  // a frequency or PTT read's value
  bool client_left = false;             // its client closed before the answer
};

using History = std::vector<Request>;

}  // namespace tq27::simulation
