#include "status/operator_commands.h"

#include "console/keys.h"
#include "link/radio_commands.h"
#include "status/numeric_value.h"

namespace tq27 {

CycleEnd dispatch_key(std::string_view key, Console& console, RadioExchange& link, StatusState& state) {
  if (key == keys::f1) {
    change_frequency(console, link);
  } else if (key == keys::f2) {
    change_mode(console, link);
  } else if (key == keys::f3) {
    toggle_split(link, state.drawn_if_answer);
  } else if (key == keys::f4) {
    select_vfo_memory(link, state.drawn_if_answer);
  } else if (key == keys::alt_x) {
    // The display closes the line as it leaves (or, shared, keeps it for the others).
    return CycleEnd::leave;
  }
  return CycleEnd::next_cycle;
}

void change_frequency(Console& console, RadioExchange& link) {
  console.view_rows(23, 25);
  console.tab(25);
  // "KHZ" in capitals on purpose: the prompt keeps its old spelling.
  console.print("Enter Frequency in KHZ. ");
  const std::string frequency_text = console.input_line(false);
  console.tab(25);
  console.print("VFO A or B ?");
  const std::string vfo_text = console.input_line(false);
  const auto digits = hz_digits(frequency_text);
  const bool one_command = vfo_text.find(';') == std::string::npos;
  if (digits && one_command) {
    link.send_line(command::set_frequency(vfo_text, *digits));
  } else {
    // The cursor stands on the band's last row: no line end, so the prompts stay readable.
    console.tab(25);
    console.print(digits ? vfo_refused_text : frequency_refused_text);
    console.wait_key();
  }
  console.clear();
  console.view_all();
}

void change_mode(Console& console, RadioExchange& link) {
  console.view_rows(21, 24);
  console.clear();
  console.tab(20);
  console.print_line("1. LSB       2. USB");
  console.tab(20);
  console.print_line("3.  CW       4.  FM");
  console.tab(20);
  console.print_line("5.  AM       6. FSK");
  // Every key is taken but 7, 8 and 9: whatever does not start with a digit reads as 0.
  std::string mode_key;
  do {
    mode_key = console.wait_key();
  } while (numeric_value(mode_key).value_or(0.0) > 6.0);
  link.send_line(command::set_mode(mode_key));
  console.clear();
  console.view_all();
}

void toggle_split(RadioExchange& link, std::string_view if_answer) {
  if (const auto split_command = command::toggle_split(if_answer)) link.send_line(*split_command);
}

void select_vfo_memory(RadioExchange& link, std::string_view if_answer) {
  if (const auto function_command = command::step_function(if_answer)) {
    link.send_line(*function_command);
  }
}

}  // namespace tq27
