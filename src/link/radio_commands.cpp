#include "link/radio_commands.h"

#include <cstdio>

#include "link/messages.h"

namespace tq27 {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool has_shape(Argument argument, std::string_view text) {
  switch (argument) {
    case Argument::bare: return text.empty();
    case Argument::hertz: return text.size() == 11 && all_digits(text);
    case Argument::digit: return text.size() == 1 && is_digit(text[0]);
    case Argument::channel:
      return text.size() == 3 && (text[0] == ' ' || is_digit(text[0])) &&
             all_digits(text.substr(1));
    case Argument::memory_address: return text.size() == 4;
    case Argument::memory_data: return true;
  }
  return false;
}

std::string on_off(std::string_view letters, bool on) {
  return std::string(letters) + (on ? "1;" : "0;");
}

}  // namespace

const RadioCommand* radio_command(std::string_view letters, bool with_argument) {
  for (const RadioCommand& row : radio_commands) {
    if (row.letters == letters && (row.argument != Argument::bare) == with_argument) return &row;
  }
  return nullptr;
}

const RadioCommand* radio_command_of(std::string_view line) {
  if (line.size() < 3 || line.back() != ';') return nullptr;
  return radio_command(line.substr(0, 2), line.size() > 3);
}

std::string_view argument_of(std::string_view line) {
  if (line.size() < 3) return {};
  return line.substr(2, line.size() - 3);
}

bool well_formed(const RadioCommand& row, std::string_view line) {
  return radio_command_of(line) == &row && has_shape(row.argument, argument_of(line));
}

StatusEffect status_effect(std::string_view line) {
  const RadioCommand* row = radio_command_of(line);
  return row != nullptr ? row->status : StatusEffect::forgets;
}

bool is_poll_query(std::string_view line) {
  const RadioCommand* row = radio_command_of(line);
  return row != nullptr && row->poll_query;
}

bool hosts_sets(std::string_view line) {
  const RadioCommand* row = radio_command_of(line);
  return row != nullptr && row->sharing == PauseSharing::hosts && well_formed(*row, line);
}

bool radio_never_answers(std::string_view line) {
  const RadioCommand* row = radio_command_of(line);
  return row != nullptr && row->sharing == PauseSharing::joins && well_formed(*row, line);
}

namespace command {

std::string_view vfo_query(Vfo vfo) { return vfo == Vfo::a ? vfo_a_query : vfo_b_query; }

std::string status_memory_query(std::string_view if_answer) {
  return "MR00" + characters(if_answer, status_layout::channel) + ";";
}

std::string receive_memory_query(int channel) { return "MR00" + channel_text(channel) + ";"; }

std::string transmit_memory_query(int channel) { return "MR10" + channel_text(channel) + ";"; }

std::string set_frequency(std::string_view vfo_text, std::string_view hz_digits) {
  return "F" + std::string(vfo_text) + "000" + std::string(hz_digits) + ";";
}

std::string vfo_frequency(Vfo vfo, long long hz) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%011lld", hz);
  return std::string(vfo == Vfo::a ? "FA" : "FB") + digits + ";";
}

std::string set_mode(std::string_view mode_key) { return "MD" + std::string(mode_key) + ";"; }

std::string set_mode(char digit) { return set_mode(std::string_view(&digit, 1)); }

std::string split(bool on) { return on_off("SP", on); }

std::optional<std::string> toggle_split(std::string_view if_answer) {
  const std::string now = character_at(if_answer, status_layout::split);
  if (now == "0") return split(true);
  if (now == "1") return split(false);
  return std::nullopt;
}

std::string select_function(RadioFunction function) {
  switch (function) {
    case RadioFunction::vfo_b:
      return "FN1;";
    case RadioFunction::memory:
      return "FN2;";
    default:
      return "FN0;";
  }
}

std::optional<std::string> step_function(std::string_view if_answer) {
  const std::string now = character_at(if_answer, status_layout::function);
  if (now == "0") return select_function(RadioFunction::vfo_b);
  if (now == "1") return select_function(RadioFunction::memory);
  if (now == "2") return select_function(RadioFunction::vfo_a);
  return std::nullopt;
}

std::string lock(bool on) { return on_off("LK", on); }

std::string rit(bool on) { return on_off("RT", on); }

std::string xit(bool on) { return on_off("XT", on); }

std::string memory_channel(int channel) { return "MC " + channel_text(channel) + ";"; }

std::string memory_write(std::string_view field) {
  // A saved answer ends with its ";". A field with a ";" earlier on (a late answer run into
  // the next, or a file made to do it) would put the rest on the line as commands of their
  // own, "TX;" among them; the write ends at its first ";" instead.
  std::string payload = memory_payload(field);
  if (const auto end = payload.find(';'); end != std::string::npos) {
    payload.resize(end + 1);
  } else {
    // A cut answer: without its ";" the radio would wait and take the next write as its rest.
    payload += ';';
  }
  return "MW" + payload;
}

}  // namespace command
}  // namespace tq27
