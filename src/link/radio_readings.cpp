#include "link/radio_readings.h"

namespace tq27 {

StatusReading current_status(RadioAccess& radio) {
  const auto reading = read_status(radio.status_answer());
  if (!reading) throw GarbledAnswer();
  return *reading;
}

long long vfo_frequency(RadioAccess& radio, Vfo vfo) {
  const auto hz = read_vfo_answer(radio.vfo_answer(vfo), vfo);
  if (!hz) throw GarbledAnswer();
  return *hz;
}

RadioFunction current_function(RadioAccess& radio) {
  if (const auto known = radio.known_function()) return *known;
  return current_status(radio).function;
}

long long tuned_frequency(RadioAccess& radio, const StatusReading& s) {
  const bool shows_other = s.split && s.transmitting && s.function != RadioFunction::memory;
  return shows_other ? vfo_frequency(radio, current_vfo(s)) : s.hz;
}

}  // namespace tq27
