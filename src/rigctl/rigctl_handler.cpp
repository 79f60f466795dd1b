#include "rigctl/rigctl_handler.h"

namespace tq27 {

std::optional<Reply> RigctlHandler::answer_now(std::string_view request, const RadioLine&) {
  if (request == "q" || request == "Q") return Reply{"", true};
  return std::nullopt;
}

Reply RigctlHandler::answer_with_line(std::string_view, RadioLink&) {
  return Reply{"RPRT -11\n", false};
}

Reply RigctlHandler::timed_out(std::string_view) { return Reply{"RPRT -5\n", false}; }

}  // namespace tq27
