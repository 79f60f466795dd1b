#pragma once
// A TS-440S behind a fake serial line, for the tests of a server on the shared line: VFO A
// follows "FA" with its eleven digits, "TX" and "RX" key and unkey the transmitter, and "IF"
// tells all of it. Every other line gets no answer, as the radio's sets get none.

#include <string>

#include "support/status_answer.h"

namespace tq27::testing {

// The radio's answer to one command line (without its '\r'), kept in `status`.
inline std::string following_answer(StatusFields& status, const std::string& line) {
  if (line.starts_with("FA") && line.size() == 14) status.hz = std::stoll(line.substr(2, 11));
  if (line == "TX;") status.transmitting = '1';
  if (line == "RX;") status.transmitting = '0';
  if (line == "IF;") return if_answer(status);
  return {};
}

}  // namespace tq27::testing
