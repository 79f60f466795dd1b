#pragma once
// A radio for the protocols' fuzz targets: it answers what the input made of it (or nothing,
// silent) and records what it was sent.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "link/radio_access.h"

namespace tq27::fuzzing {

// Mostly answers of the radio's layout with random fields, so that the commands get past the
// status; sometimes anything at all.
inline std::string status_of(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return input.ConsumeRandomLengthString(64);
  char text[64];
  std::snprintf(text, sizeof text, "IF%011llu     %c%04u%c%c %02u%c%c%c0%c    ;",
                input.ConsumeIntegralInRange<unsigned long long>(0, 99'999'999'999ULL),
                input.ConsumeBool() ? '-' : '+', input.ConsumeIntegralInRange<unsigned>(0, 9999),
                input.ConsumeBool() ? '1' : '0', input.ConsumeBool() ? '1' : '0',
                input.ConsumeIntegralInRange<unsigned>(0, 99), input.ConsumeBool() ? '1' : '0',
                static_cast<char>('0' + input.ConsumeIntegralInRange<int>(0, 7)),
                static_cast<char>('0' + input.ConsumeIntegralInRange<int>(0, 2)),
                input.ConsumeBool() ? '1' : '0');
  return text;
}

inline std::string vfo_of(FuzzedDataProvider& input, char letter) {
  if (input.ConsumeBool()) return input.ConsumeRandomLengthString(20);
  char text[32];
  std::snprintf(text, sizeof text, "F%c%011llu;", letter,
                input.ConsumeIntegralInRange<unsigned long long>(0, 99'999'999'999ULL));
  return text;
}

struct FuzzRadio : RadioAccess {
  // A TS-440S or an R-5000, silent one time in eight, its answers from the input.
  static FuzzRadio from(FuzzedDataProvider& input) {
    FuzzRadio radio;
    radio.model = input.ConsumeBool() ? RadioModel::r5000 : RadioModel::ts440s;
    radio.silent = input.ConsumeIntegralInRange<int>(0, 7) == 0;
    radio.status = status_of(input);
    radio.vfo_a = vfo_of(input, 'A');
    radio.vfo_b = vfo_of(input, 'B');
    return radio;
  }

  RadioModel model = RadioModel::ts440s;
  std::string status;
  std::string vfo_a;
  std::string vfo_b;
  bool silent = false;
  std::vector<std::string> sent;

  RadioModel kind() const override { return model; }
  std::string status_answer() override { return answer(status); }
  std::string vfo_answer(Vfo vfo) override { return answer(vfo == Vfo::a ? vfo_a : vfo_b); }
  void send(std::string_view command) override { sent.emplace_back(command); }

 private:
  std::string answer(const std::string& text) const {
    if (silent) throw RadioNotAnswering();
    return text;
  }
};

}  // namespace tq27::fuzzing
