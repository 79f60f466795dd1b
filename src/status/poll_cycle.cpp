#include "status/poll_cycle.h"

#include <string_view>

#include "link/messages.h"
#include "link/pause_counts.h"
#include "link/radio_commands.h"
#include "status/operator_commands.h"
#include "status/status_fields.h"

namespace tq27 {
namespace {

RadioAnswer status_exchange(RadioExchange& link, std::string_view command) {
  link.send_line(command);
  link.settle(pause_counts::status_query);
  RadioAnswer answer = link.take_answer();
  // Each query is asked once a cycle: nothing back leaves it unanswered, and a run of such
  // cycles counts the radio as off, so that Alt X is not kept waiting.
  if (answer.empty()) link.note_unanswered();
  return answer;
}

std::string_view switch_text(std::string_view answer, int position, std::string_view on,
                             std::string_view off) {
  return character_at(answer, position) == "1" ? on : off;
}

void map_mode(std::string& label, std::string_view digit) {
  if (const auto found = ModeTable::label(digit)) label = *found;
}

void map_function(std::string& label, std::string_view digit) {
  if (const auto found = FunctionTable::label(digit)) label = *found;
}

// The line end moves the cursor to the next row and erases nothing.
void field(Console& console, StatusField which, std::string_view text) {
  const FieldPlace& place = place_of(which);
  console.locate(place.row, place.column);
  console.print_line(text);
}

}  // namespace

namespace {

// One query of the cycle: true when its answer begins with the query's letters.
bool asked(RadioExchange& link, std::string_view query, RadioAnswer& answer) {
  answer = status_exchange(link, query);
  return has_prefix(answer, query);
}

// The cycle stops at the first answer that is not its query's.
bool query_all(RadioExchange& link, StatusState& state) {
  return asked(link, command::status_query, state.if_answer) &&
         asked(link, command::vfo_a_query, state.fa_answer) &&
         asked(link, command::vfo_b_query, state.fb_answer) &&
         asked(link, command::status_memory_query(state.if_answer), state.mr_answer);
}

}  // namespace

bool query_radio(RadioExchange& link, StatusState& state) {
  if (query_all(link, state)) return true;
  // What is still coming belongs to the rejected exchange; the next cycle starts clean.
  link.drain_line();
  return false;
}

void render_status(Console& console, StatusState& state) {
  using enum StatusField;
  namespace at = status_layout;
  const std::string_view status = state.if_answer;
  field(console, rit, switch_text(status, at::rit, "RIT", "   "));
  field(console, xit, switch_text(status, at::xit, "XIT", "   "));
  field(console, split, switch_text(status, at::split, "Split", "     "));
  field(console, frequency, FrequencyText(status, at::shown_frequency));
  map_mode(state.mode_label, character_at(status, at::mode));
  field(console, mode, state.mode_label);
  // The offset's kHz digit, a point, its hundreds and tens of hertz.
  const int khz = at::offset_hz.first;
  field(console, offset,
        character_at(status, at::offset_sign) + " " + character_at(status, khz) + "." +
            characters(status, khz + 1, khz + 2));
  field(console, split_on, switch_text(status, at::split, "ON", "  "));
  field(console, transmit, switch_text(status, at::transmitting, "Transmitting", "  Receiving  "));
  map_function(state.function_label, character_at(status, at::function));
  field(console, function, state.function_label);
  field(console, channel, characters(status, at::channel));
  field(console, vfo_a, FrequencyText(state.fa_answer, vfo_layout::shown_frequency));
  field(console, vfo_b, FrequencyText(state.fb_answer, vfo_layout::shown_frequency));
  map_mode(state.mode_label, character_at(state.mr_answer, memory_layout::mode));
  field(console, memory, memory_frequency_text(state.mr_answer) + "  " + state.mode_label);
}

CycleEnd poll_cycle(Console& console, RadioExchange& link, StatusState& state) {
  if (query_radio(link, state)) {
    render_status(console, state);
    state.drawn_if_answer = state.if_answer;
  }
  const std::string key = console.poll_key();
  if (key.empty()) return CycleEnd::next_cycle;
  return dispatch_key(key, console, link, state);
}

}  // namespace tq27
