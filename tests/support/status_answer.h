#pragma once
// The radio's answer to "IF;" built from its fields, for every test that needs a status answer.

#include <cstdio>
#include <string>

namespace tq27 {

// The fields of a status answer; the defaults are the TS-440S at power on: 14.250 MHz, USB,
// VFO A, receiving, no split, RIT and XIT off.
struct StatusFields {
  long long hz = 14'250'000;
  int offset = 0;
  char rit = '0';
  char xit = '0';
  int channel = 0;
  char transmitting = '0';
  char mode = '2';
  char function = '0';
  char split = '0';
};

inline std::string if_answer(const StatusFields& f) {
  char text[64];
  std::snprintf(text, sizeof text, "IF%011lld     %c%04d%c%c %02d%c%c%c0%c    ;", f.hz,
                f.offset < 0 ? '-' : '+', f.offset < 0 ? -f.offset : f.offset, f.rit, f.xit,
                f.channel, f.transmitting, f.mode, f.function, f.split);
  return text;
}

}  // namespace tq27
