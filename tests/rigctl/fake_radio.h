#pragma once
// A radio for the protocol's tests: answers as set, records what it was sent, and fails on
// request the way a silent radio or the server's answer-from-the-poll access does.

#include <cstdio>
#include <string>
#include <vector>

#include "rigctl/radio_access.h"

namespace tq27::rigctl {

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

struct FakeRadio : RadioAccess {
  enum class Failure { none, silent, needs_line };

  RadioModelKind model = RadioModelKind::ts440s;
  std::string status = if_answer({});
  std::string vfo_a = "FA00014250000;";
  std::string vfo_b = "FB00007050000;";
  Failure reads_fail = Failure::none;
  Failure sends_fail = Failure::none;

  std::vector<std::string> asked;  // "IF;", "FA;", "FB;" in order
  std::vector<std::string> sent;

  RadioModelKind kind() const override { return model; }
  std::string status_answer() override { return read("IF;", status); }
  std::string vfo_answer(Vfo vfo) override {
    return vfo == Vfo::a ? read("FA;", vfo_a) : read("FB;", vfo_b);
  }
  void send(std::string_view command) override {
    fail(sends_fail);
    sent.emplace_back(command);
  }

 private:
  std::string read(const char* query, const std::string& answer) {
    fail(reads_fail);
    asked.emplace_back(query);
    return answer;
  }
  static void fail(Failure failure) {
    if (failure == Failure::silent) throw RadioNotAnswering();
    if (failure == Failure::needs_line) throw NeedsLine();
  }
};

}  // namespace tq27::rigctl
