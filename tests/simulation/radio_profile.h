#pragma once
// How the simulated radio and its cable behave in one run: drawn from the seed within the
// bounds a named profile sets, so that a seed and a profile name give the same radio again.

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sim_world.h"

namespace tq27::simulation {

struct RadioProfile {
  std::string name;
  Duration latency{};  // from a query's ";" to the start of its answer
  Duration jitter{};   // a random extra, 0 to this, on every answer
  // The first answer to a query heard this long after the start comes late_by later still:
  // past the link's wait.
  std::optional<Duration> late_from;
  Duration late_by{};
  double lost = 0;  // the chance that an answer never comes
  // The first answer to a query heard this long after the start comes as printable garbage.
  std::optional<Duration> garbled_from;
  std::optional<Duration> usb_timer;  // a USB adapter's latency timer between line and host
  // The radio hears nothing for `silent_for` from `silent_from` after the start.
  std::optional<Duration> silent_from;
  Duration silent_for{};

  // The clients' bounds: a pipeliner's longest burst, and whether readers open as Hamlib's
  // NET client does (V VFOB, f, V VFOA).
  int longest_burst = 25;
  bool hamlib_opens = true;

  std::string text() const;  // every setting, for a failing seed's report
};

// The profiles by name: "calm" (a prompt radio, and clients that keep within what the line
// carries and never switch VFO), "prompt" (a radio that answers at once, the soak's and the
// end-to-end tests' radio, with every kind of client), and with calm clients "adapter" (a
// prompt radio behind a USB adapter), "late-once" (one answer past the wait), "jittery"
// (latency 0-600 ms and jitter), "lossy" (lost answers and a garbled one) and "silent" (a
// silent spell); "harsh" is any of these together, with every kind of client.
const std::vector<std::string>& profile_names();
bool known_profile(std::string_view name);
RadioProfile draw_profile(std::string_view name, std::mt19937_64& random);

}  // namespace tq27::simulation
