#include "rigctl/answer.h"

namespace tq27::rigctl {
namespace {

// The commands whose plain answer is their values alone, without "RPRT 0".
bool answers_values(Command command) {
  switch (command) {
    case Command::get_freq:
    case Command::get_mode:
    case Command::get_vfo:
    case Command::get_split_vfo:
    case Command::get_split_freq:
    case Command::get_split_mode:
    case Command::get_split_freq_mode:
    case Command::get_func:
    case Command::get_mem:
    case Command::get_info:
    case Command::get_ptt:
    case Command::get_rit:
    case Command::get_xit:
    case Command::get_vfo_info:
    case Command::get_powerstat:
    case Command::dump_state:
      return true;
    default:
      return false;
  }
}

// rigctld ends these values with "\n" whatever the separator.
bool ends_value_with_line_end(Command command) {
  return command == Command::get_powerstat || command == Command::get_lock_mode;
}

std::string report(int code) { return "RPRT " + std::to_string(code) + "\n"; }

std::string check_vfo_answer(const Request& request, const Reply& reply) {
  if (reply.code != rprt::ok) return report(reply.code);
  if (!request.form.extended) return reply.values.at(0).second + "\n";
  // rigctld keeps the separator after this answer, and ends every line but "\n" with one more.
  const std::string end = request.form.separator == '\n' ? "\n" : "\n\n";
  return std::string(reply.values.at(0).first) + ": " + reply.values.at(0).second + end;
}

}  // namespace

std::string format_answer(const Request& request, const Reply& reply) {
  switch (request.command) {
    case Command::quit:
      return report(rprt::ok);
    case Command::chk_vfo:
      return check_vfo_answer(request, reply);
    default:
      break;
  }
  const bool extended = request.form.extended;
  const char separator = extended ? request.form.separator : '\n';
  std::string answer;
  if (extended && !request.name.empty()) {
    answer += std::string(request.name) + ":";
    for (const std::string& argument : request.arguments) answer += " " + argument;
    answer += separator;
  }
  if (reply.code != rprt::ok) return answer + report(reply.code);

  answer += reply.text;
  const char value_end = ends_value_with_line_end(request.command) ? '\n' : separator;
  for (const auto& [label, value] : reply.values) {
    if (extended && !label.empty()) answer += std::string(label) + ": ";
    answer += value;
    answer += value_end;
  }
  if (extended || !answers_values(request.command)) answer += report(rprt::ok);
  return answer;
}

}  // namespace tq27::rigctl
