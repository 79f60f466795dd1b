/*
 * Turns a profile name and the run's random generator into one radio's settings: the name picks
 * which faults are on, each fault that is on draws its own numbers, and a fault that is off leaves
 * its fields at the struct's defaults. The draws share the caller's generator, so adding, dropping
 * or moving one changes whatever is drawn after it for the same seed. The settings can be written
 * out again as text for a report.
 */
#include "radio_profile.h"

#include "draws.h"

#include <algorithm>
#include <sstream>

namespace tq27::simulation {
namespace {

using std::chrono::milliseconds;

bool chance(std::mt19937_64& random, double p) {
  return std::uniform_real_distribution<double>(0, 1)(random) < p;
}

long long ms(Duration d) { return std::chrono::duration_cast<milliseconds>(d).count(); }

struct Bounds {
  bool late_once = false;
  bool jittery = false;
  bool lossy = false;
  bool adapter = false;
  bool silent = false;
};

Bounds bounds_of(std::string_view name, std::mt19937_64& random) {
  if (name == "adapter") return {.adapter = true};
  if (name == "late-once") return {.late_once = true};
  if (name == "jittery") return {.jittery = true};
  if (name == "lossy") return {.lossy = true};
  if (name == "silent") return {.silent = true};
  if (name == "harsh") {
    // The values go by position, so they must keep the order of the fields in Bounds; a braced
    // list is evaluated left to right, which also fixes the order of the five draws. All can miss,
    // in about 4 runs of 100 (0.5^4 * 0.7), and harsh then has no fault.
    return {chance(random, 0.5), chance(random, 0.5), chance(random, 0.5), chance(random, 0.5),
            chance(random, 0.3)};
  }
  // Calm and prompt end here, and so does an unknown name, without an error; known_profile is what
  // tells them apart.
  return {};
}

}  // namespace

const std::vector<std::string>& profile_names() {
  static const std::vector<std::string> names{"calm", "prompt", "adapter", "late-once", "jittery",
                                              "lossy",  "silent",  "harsh"};
  return names;
}

bool known_profile(std::string_view name) {
  const auto& names = profile_names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

RadioProfile draw_profile(std::string_view name, std::mt19937_64& random) {
  const Bounds b = bounds_of(name, random);
  RadioProfile p;
  p.name = std::string(name);
  p.latency = between(random, 0, 5);
  // A radio's faults are shown with calm clients; "prompt" and "harsh" have every client.
  if (name != "prompt" && name != "harsh") {
    p.longest_burst = 6;
    p.hamlib_opens = false;
  }
  if (b.jittery) {
    p.latency = between(random, 0, 600);
    p.jitter = between(random, 0, 450);
  }
  if (b.late_once) {
    p.late_from = between(random, 500, 9000);
    p.late_by = between(random, 400, 1500);
  }
  if (b.lossy) {
    p.lost = std::uniform_real_distribution<double>(0.005, 0.05)(random);
    p.garbled_from = between(random, 500, 9000);
  }
  if (b.adapter) p.usb_timer = between(random, 1, 16);
  if (b.silent) {
    p.silent_from = between(random, 500, 8000);
    p.silent_for = between(random, 300, 4000);
  }
  return p;
}

std::string RadioProfile::text() const {
  std::ostringstream out;
  out << name << ": latency " << ms(latency) << " ms, jitter " << ms(jitter) << " ms";
  out << ", bursts of " << longest_burst << " at most"
      << (hamlib_opens ? ", Hamlib's opening" : ", no VFO switches");
  if (late_from) {
    out << ", the answer after " << ms(*late_from) << " ms late by " << ms(late_by) << " ms";
  }
  if (lost > 0) out << ", " << lost * 100 << "% of answers lost";
  if (garbled_from) out << ", the answer after " << ms(*garbled_from) << " ms garbled";
  if (usb_timer) out << ", USB adapter " << ms(*usb_timer) << " ms";
  if (silent_from) {
    // Printed as start and end: a spell from 2000 lasting 1500 reads 2000-3500.
    out << ", silent " << ms(*silent_from) << "-" << ms(*silent_from + silent_for) << " ms";
  }
  return out.str();
}

}  // namespace tq27::simulation
