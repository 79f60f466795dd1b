#pragma once
// The radio's answers, built field by field as a TS-440S sends them.

#include <string>

#include "support/status_answer.h"

namespace tq27::testing {

// The status answer the screen's tests start from.
inline std::string status_answer() { return if_answer(rit_on_channel_05); }
// The same with change made to its fields.
inline std::string status_answer(const auto& change) {
  StatusFields fields = rit_on_channel_05;
  change(fields);
  return if_answer(fields);
}

inline std::string vfo_answer(char vfo, const std::string& hz) {
  return std::string("F") + vfo + hz + ";";
}

// 24 characters: "MR0 050000703500030    ;" for channel 05, 7.035 MHz, CW.
inline std::string memory_answer(const std::string& channel = "05",
                                 const std::string& hz = "00007035000", char mode = '3') {
  return "MR0 " + channel + hz + mode + "0    ;";
}

}  // namespace tq27::testing

namespace tq27::testing {

// A radio that answers the status queries from its state and follows the set commands.
struct RadioState {
  StatusFields status = rit_on_channel_05;
  std::string vfo_a = "00007040500";
  std::string vfo_b = "00021000010";

  std::string respond(const std::string& line) {
    if (line == "IF;") return if_answer(status);
    if (line == "FA;") return vfo_answer('A', vfo_a);
    if (line == "FB;") return vfo_answer('B', vfo_b);
    if (line.size() == 7 && line.compare(0, 4, "MR00") == 0) return memory_answer(line.substr(4, 2));
    if (line == "SP0;" || line == "SP1;") status.split = line[2];
    if (line == "FN0;" || line == "FN1;" || line == "FN2;") status.function = line[2];
    if (line.size() == 4 && line.compare(0, 2, "MD") == 0) status.mode = line[2];
    if (line.size() == 14 && line.compare(0, 2, "FA") == 0) vfo_a = line.substr(2, 11);
    if (line.size() == 14 && line.compare(0, 2, "FB") == 0) vfo_b = line.substr(2, 11);
    return {};
  }
};

}  // namespace tq27::testing
