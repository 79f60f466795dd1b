#pragma once
// Hamlib's rigctld protocol on the TS-440S (or the R-5000): requests answered from the
// latest poll where it is young enough, with the radio's own commands otherwise.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "link/radio_access.h"
#include "sharing/request_handler.h"

namespace tq27 {

// The status display polls every ~0.8 s; an answer younger than a cycle is as good as asking.
inline constexpr std::chrono::milliseconds known_answer_age{1000};

class RigctlHandler : public RequestHandler {
 public:
  void set_receiver_only(bool receiver_only) { receiver_only_ = receiver_only; }
  // The run's line, whose latest poll also saves a client's own exchange a query.
  void use_line(const RadioLine* line) { line_ = line; }

  std::optional<Reply> answer_now(std::string_view request, const RadioLine& line) override;
  Reply answer_with_line(std::string_view request, RadioExchange& link) override;
  Reply timed_out(std::string_view request) override;

 private:
  RadioModelKind kind() const;

  bool receiver_only_ = false;
  const RadioLine* line_ = nullptr;
};

}  // namespace tq27
