#include "rigctl/answer.h"

namespace tq27::rigctl {
namespace {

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
  const AnswerForm form = request.answer_form;
  const bool by_line = form == AnswerForm::values_by_line || form == AnswerForm::report_by_line;
  const char value_end = by_line ? '\n' : separator;
  for (const auto& [label, value] : reply.values) {
    if (extended && !label.empty()) answer += std::string(label) + ": ";
    answer += value;
    answer += value_end;
  }
  const bool values_alone = form == AnswerForm::values || form == AnswerForm::values_by_line;
  if (extended || !values_alone) answer += report(rprt::ok);
  return answer;
}

}  // namespace tq27::rigctl
