#include "sharing/line_accesses.h"

#include "link/pause_counts.h"
#include "link/radio_commands.h"

namespace tq27 {
namespace {

void refuse_switching(bool refused, std::string_view command_text) {
  if (refused && switches_vfo_or_mode(command_text)) throw SwitchRefused();
}

// What the line knows of `query`, told to `reads` (when given) as a read.
std::optional<RadioAnswer> known_answer(const RadioLine& line, FreshReads* reads,
                                        std::string_view query) {
  if (reads != nullptr) reads->read(query);
  if (auto answer = line.recent_answer(query, known_answer_age)) return answer;
  // A client's next request, let in by the answer to its last within this boundary.
  return line.answer_at_this_boundary(query);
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

std::optional<RadioFunction> KnownAccess::known_function() {
  // The line learns a function from the "FN" it sends, which a plan does not.
  before_read();
  const std::optional<RadioFunction> function = line_.known_function(known_answer_age);
  if (function) known_until(line_.known_function_until(known_answer_age));
  return function;
}

std::optional<char> KnownAccess::known_mode(Vfo vfo) {
  // A mode set of the plan's own is not on the line yet.
  before_read();
  return line_.known_mode(function_of(vfo));
}

void KnownAccess::send(std::string_view command_text) {
  refuse_switching(switching_refused_, command_text);
  if (!radio_never_answers(command_text)) throw NeedsLine();
  lines_.emplace_back(command_text);
}

std::string KnownAccess::known(std::string_view query) {
  before_read();
  std::optional<RadioAnswer> answer = known_answer(line_, reads_, query);
  if (!answer) throw NeedsLine();
  // A boundary's answer stands until the boundary ends, which changes what is known.
  known_until(line_.recent_answer_until(query, known_answer_age));
  return *answer;
}

void KnownAccess::before_read() const {
  if (!lines_.empty()) throw NeedsLine();
}

void KnownAccess::known_until(std::optional<RadioLine::Clock::time_point> until) {
  if (until && *until < known_until_) known_until_ = *until;
}

bool LineHandler::plan_holds(const PlannedRequest& planned) const {
  const PlanMadeFrom& made = planned.made_from;
  return made.known_changes == line_.known_changes() && made.another_keys == another_keys_ &&
         line_.now() <= made.known_until;
}

std::string LineAccess::status_answer() { return ask(command::status_query); }
std::string LineAccess::vfo_answer(Vfo vfo) { return ask(command::vfo_query(vfo)); }

void LineAccess::send(std::string_view command_text) {
  refuse_switching(switching_refused_, command_text);
  link_.send_line(command_text);
}

std::string LineAccess::ask(std::string_view query) {
  if (auto answer = known_answer(line_, reads_, query)) return *answer;
  RadioAnswer answer = ask_radio(link_, query);
  if (answer.empty()) throw RadioNotAnswering();
  return answer;
}

}  // namespace tq27
