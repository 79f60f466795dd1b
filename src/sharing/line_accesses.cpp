#include "sharing/line_accesses.h"

#include "link/pause_counts.h"
#include "link/radio_commands.h"

namespace tq27 {
namespace {

void refuse_switching(bool refused, std::string_view command_text) {
  if (refused && switches_vfo_or_mode(command_text)) throw SwitchRefused();
}

}  // namespace

bool switches_vfo_or_mode(std::string_view command_text) {
  const StatusEffect effect = status_effect(command_text);
  return command_text.size() == 4 &&
         (effect == StatusEffect::function || effect == StatusEffect::mode);
}

RadioAnswer ask_radio(RadioExchange& link, std::string_view query) {
  link.send_line(query);
  // At most the poll's own pause, and no longer than the answer takes to be whole.
  return link.take_answer_when_whole(pause_counts::status_query);
}

std::string KnownAccess::status_answer() { return known(command::status_query); }
std::string KnownAccess::vfo_answer(Vfo vfo) { return known(command::vfo_query(vfo)); }

void KnownAccess::send(std::string_view command_text) {
  refuse_switching(switching_refused_, command_text);
  throw NeedsLine();
}

std::string KnownAccess::known(std::string_view query) const {
  if (reads_ != nullptr) reads_->read(query);
  if (auto answer = line_.recent_answer(query, known_answer_age)) return *answer;
  // A client's next request, let in by the answer to its last within this boundary.
  if (auto answer = line_.answer_at_this_boundary(query)) return *answer;
  throw NeedsLine();
}

std::string SetPlanAccess::status_answer() {
  before_read();
  return known_.status_answer();
}

std::string SetPlanAccess::vfo_answer(Vfo vfo) {
  before_read();
  return known_.vfo_answer(vfo);
}

std::optional<RadioFunction> SetPlanAccess::known_function() {
  // The line learns a function from the "FN" it sends, which a dry run does not.
  before_read();
  return known_.known_function();
}

std::optional<char> SetPlanAccess::known_mode(Vfo vfo) {
  // A mode set of the plan's own is not on the line yet.
  before_read();
  return known_.known_mode(vfo);
}

void SetPlanAccess::send(std::string_view command_text) {
  refuse_switching(switching_refused_, command_text);
  if (!radio_never_answers(command_text)) throw NeedsLine();
  lines_.emplace_back(command_text);
}

void SetPlanAccess::before_read() const {
  if (!lines_.empty()) throw NeedsLine();
}

std::optional<std::vector<std::string>> SetPlanAccess::planned() const {
  if (lines_.empty()) return std::nullopt;
  return lines_;
}

std::string LineAccess::status_answer() { return ask(command::status_query); }
std::string LineAccess::vfo_answer(Vfo vfo) { return ask(command::vfo_query(vfo)); }

void LineAccess::send(std::string_view command_text) {
  refuse_switching(switching_refused_, command_text);
  link_.send_line(command_text);
}

std::string LineAccess::ask(std::string_view query) {
  if (reads_ != nullptr) reads_->read(query);
  if (auto answer = line_.recent_answer(query, known_answer_age)) return *answer;
  if (auto answer = line_.answer_at_this_boundary(query)) return *answer;
  RadioAnswer answer = ask_radio(link_, query);
  if (answer.empty()) throw RadioNotAnswering();
  return answer;
}

}  // namespace tq27
