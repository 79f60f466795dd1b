#pragma once
// The radio's answer to "IF;" built from its fields, for every test that needs a status answer.

#include <cstdio>
#include <string>
#include <string_view>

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

// The power-on answer with RIT on at +0.52 kHz on channel 05, so that every field the status
// screen shows holds something of its own: "IF00014250000     +052010 0502000    ;".
inline constexpr StatusFields rit_on_channel_05{.offset = 520, .rit = '1', .channel = 5};

inline std::string if_answer(const StatusFields& f) {
  char text[64];
  std::snprintf(text, sizeof text, "IF%011lld     %c%04d%c%c %02d%c%c%c0%c    ;", f.hz,
                f.offset < 0 ? '-' : '+', f.offset < 0 ? -f.offset : f.offset, f.rit, f.xit,
                f.channel, f.transmitting, f.mode, f.function, f.split);
  return text;
}

// The answer with text written over it from position on (counted from 1, as the radio's
// documentation counts): an answer no radio sends, for the tests of what is made of one.
inline std::string with_text_at(std::string answer, int position, std::string_view text) {
  answer.replace(static_cast<std::size_t>(position - 1), text.size(), text);
  return answer;
}

}  // namespace tq27
