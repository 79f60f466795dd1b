#include "link/known_status.h"

#include "link/messages.h"
#include "link/radio_link.h"
#include "link/status_reading.h"

namespace tq27 {
namespace {

// Lines that only ask: they change nothing.
bool only_asks(std::string_view text) {
  return text == command::status_query || text == command::vfo_a_query ||
         text == command::vfo_b_query || text == command::identification ||
         text.starts_with("MR");
}

// "MD1;" to "MD9;": the mode digit set, else nothing.
std::optional<char> mode_set(std::string_view text) {
  if (text.size() != 4 || !text.starts_with("MD") || text[3] != ';') return std::nullopt;
  if (text[2] < '0' || text[2] > '9') return std::nullopt;
  return text[2];
}

int vfo_index(RadioFunction function) { return function == RadioFunction::vfo_b ? 1 : 0; }

// Sets that leave the function, split and transmitting as they were.
bool keeps_status(std::string_view text) {
  if (text.size() <= 3) return false;  // "FA;" is a query, "MD;" none of these
  return text.starts_with("FA") || text.starts_with("FB") || text.starts_with("MD") ||
         text.starts_with("MC") || text.starts_with("MW");
}

}  // namespace

void KnownStatus::line_sent(std::string_view text, Clock::time_point at) {
  // A mode set is the VFO's the radio is known to be on (the channel's in memory operation).
  const auto mode = mode_set(text);
  const auto on = function_.known(mode_set_function_age, at);
  if (mode && on && *on != RadioFunction::memory) modes_[vfo_index(*on)].learn(*mode, at);
  if (only_asks(text) || keeps_status(text)) return;
  for (const RadioFunction function :
       {RadioFunction::vfo_a, RadioFunction::vfo_b, RadioFunction::memory}) {
    if (text == command::select_function(function)) return function_.learn(function, at);
  }
  if (text == command::split(true)) return split_.learn(true, at);
  if (text == command::split(false)) return split_.learn(false, at);
  if (text == command::transmit) return transmitting_.learn(true, at);
  if (text == command::receive) return transmitting_.learn(false, at);
  forget();
}

void KnownStatus::answer_taken(std::string_view text, const RadioAnswer& answer,
                               Clock::time_point at) {
  learn_status(text, answer, at, false);
}

void KnownStatus::answer_taken_before_sets(std::string_view text, const RadioAnswer& answer,
                                           Clock::time_point whole_at) {
  learn_status(text, answer, whole_at, true);
}

void KnownStatus::learn_status(std::string_view text, const RadioAnswer& answer,
                               Clock::time_point at, bool before_sets) {
  // Nothing heard, or not the answer asked for: the radio may be off or the line confused.
  if (answer.empty() || !has_prefix(answer, text)) return forget();
  if (text != command::status_query) return;
  const auto reading = answer.back() == ';' ? read_status(answer) : std::nullopt;
  if (!reading) return forget();
  const auto learn = [at, before_sets](auto& part, auto value) {
    if (before_sets) {
      part.learn_unless_since(value, at);
    } else {
      part.learn(value, at);
    }
  };
  learn(function_, reading->function);
  learn(split_, reading->split);
  learn(transmitting_, reading->transmitting);
  if (reading->function != RadioFunction::memory) {
    learn(modes_[vfo_index(reading->function)], reading->mode);
  }
}

std::optional<RadioFunction> KnownStatus::function(Clock::duration max_age,
                                                   Clock::time_point now) const {
  return function_.known(max_age, now);
}

std::optional<KnownStatus::Clock::time_point> KnownStatus::function_until(
    Clock::duration max_age, Clock::time_point now) const {
  if (!function_.known(max_age, now)) return std::nullopt;
  return *function_.at + max_age;
}

std::optional<bool> KnownStatus::split(Clock::duration max_age, Clock::time_point now) const {
  return split_.known(max_age, now);
}

std::optional<bool> KnownStatus::transmitting(Clock::duration max_age,
                                              Clock::time_point now) const {
  return transmitting_.known(max_age, now);
}

std::optional<char> KnownStatus::mode_on(RadioFunction vfo) const {
  if (vfo == RadioFunction::memory) return std::nullopt;
  const Part<char>& mode = modes_[vfo_index(vfo)];
  if (!mode.at) return std::nullopt;
  return mode.value;
}

}  // namespace tq27
