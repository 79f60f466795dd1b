#pragma once
// Hamlib's rigctld protocol on the TS-440S (or the R-5000): requests answered from the
// latest poll where it is young enough, with the radio's own commands otherwise.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "link/radio_access.h"
#include "sharing/line_accesses.h"

namespace tq27 {

class RigctlHandler : public LineHandler {
 public:

  std::optional<Reply> answer_now(std::string_view request, const RadioLine& line) override;
  Reply answer_with_line(std::string_view request, RadioLink& link) override;
  Reply timed_out(std::string_view request) override;
};

}  // namespace tq27
