#include "link/known_status.h"

#include "link/radio_commands.h"
#include "link/radio_link.h"
#include "link/status_reading.h"

namespace tq27 {
namespace {

int vfo_index(RadioFunction function) { return function == RadioFunction::vfo_b ? 1 : 0; }

}  // namespace

void KnownStatus::line_sent(std::string_view text, Clock::time_point at) {
  const StatusEffect effect = status_effect(text);
  if (effect == StatusEffect::mode && well_formed(*radio_command_of(text), text)) {
    // A mode set is the VFO's the radio is known to be on (the channel's in memory operation).
    const auto on = function_.known(mode_set_function_age, at);
    if (on && *on != RadioFunction::memory) modes_[vfo_index(*on)].learn(argument_of(text)[0], at);
  }
  switch (effect) {
    case StatusEffect::asks:
    case StatusEffect::keeps:
    case StatusEffect::mode:
      return;
    case StatusEffect::function:
      for (const RadioFunction function :
           {RadioFunction::vfo_a, RadioFunction::vfo_b, RadioFunction::memory}) {
        if (text == command::select_function(function)) return function_.learn(function, at);
      }
      break;
    case StatusEffect::split:
      if (text == command::split(true)) return split_.learn(true, at);
      if (text == command::split(false)) return split_.learn(false, at);
      break;
    case StatusEffect::transmit: return transmitting_.learn(true, at);
    case StatusEffect::receive: return transmitting_.learn(false, at);
    case StatusEffect::forgets: break;
  }
  // What else the radio is told, or a set it cannot take, may change anything.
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
