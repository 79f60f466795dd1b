#include "link/known_modes.h"

#include "link/messages.h"
#include "link/status_reading.h"

namespace tq27 {
namespace {

std::optional<Vfo> vfo_of(RadioFunction function) {
  if (function == RadioFunction::vfo_a) return Vfo::a;
  if (function == RadioFunction::vfo_b) return Vfo::b;
  return std::nullopt;
}

}  // namespace

void KnownModes::line_sent(std::string_view text, std::optional<RadioFunction> in_use) {
  if (text.size() != 4 || !text.starts_with("MD") || text.back() != ';') return;
  const char digit = text[2];
  if (digit < '1' || digit > '6' || !in_use) return;
  if (const auto vfo = vfo_of(*in_use)) modes_[index(*vfo)] = digit;
}

void KnownModes::answer_taken(std::string_view text, const RadioAnswer& answer) {
  if (text != command::status_query) return;
  const auto reading = read_status(answer);
  if (!reading || reading->mode < '1' || reading->mode > '6') return;
  // Transmitting split, the radio shows the other VFO.
  if (reading->split && reading->transmitting) return;
  if (const auto vfo = vfo_of(reading->function)) modes_[index(*vfo)] = reading->mode;
}

}  // namespace tq27
