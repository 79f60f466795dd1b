#include "shell/start_up.h"

#include "base/failure.h"
#include "link/messages.h"
#include "link/pause_counts.h"
#include "link/radio_commands.h"

namespace tq27 {
namespace {

constexpr int identification_stop_bits = 2;

}  // namespace

std::string attended_key(RunState& run, std::chrono::milliseconds limit) {
  return run.unattended() ? run.console.wait_key_for(limit) : run.console.wait_key();
}

void ask_port(RunState& run) {
  Console& console = run.console;
  while (true) {
    console.clear();
    console.locate(10, 15);
    // Two blanks before "1 or 2", as the question has always stood on the screen.
    console.print("Which Com Port  1 or 2 ");
    if (run.unattended()) {
      console.print("? " + run.given_port);
      run.line.choose_port("COM" + run.given_port);
      return;
    }
    const std::string answer = console.input_line(true);
    if (answer == "1" || answer == "2") {
      run.line.choose_port("COM" + answer);
      return;
    }
  }
}

RadioModel model_of(std::string_view id_answer) {
  if (id_answer.empty()) return RadioModel::not_recognised;
  const std::string digit = character_at(id_answer, identification_model_digit);
  if (digit == "4") return RadioModel::ts440s;
  if (digit == "5") return RadioModel::r5000;
  return RadioModel::not_recognised;
}

RadioModel identify_radio(RunState& run) {
  RadioLine::Use use = run.line.open(identification_stop_bits);
  RadioExchange& link = use.link();
  link.send_line(command::identification);
  link.settle(pause_counts::identification);
  run.id_answer = link.take_answer();
  use.close();
  run.model_digit = character_at(run.id_answer, identification_model_digit);
  return model_of(run.id_answer);
}

void greet_radio(RunState& run, RadioModel model) {
  Console& console = run.console;
  console.clear();
  for (int i = 0; i < 8; ++i) console.print_line();
  console.tab(20);
  if (model == RadioModel::r5000) {
    // Two blanks before "R-5000" on purpose: the greeting stands as operators know it.
    console.print_line("I see that you are using the Kenwood  R-5000");
    console.print_line();
    console.tab(30);
    console.print_line("Any Key to Continue");
  } else {
    console.print_line(" I see that you are using a Kenwood TS-440S");
    console.print_line();
    console.tab(30);
    console.print_line(" Any Key to Continue");
  }
  run.last_key = attended_key(run, unattended_greeting);
}

void report_no_communications(RunState& run) {
  Console& console = run.console;
  // Below the port question, from the row the accepted answer was typed on.
  for (int i = 0; i < 8; ++i) console.print_line();
  console.tab(20);
  console.print_line("No communications between the radio and the computer!!!");
  console.tab(20);
  console.print_line("Sorry, but the control program is going to terminate!!!");
  console.tab(20);
  // "conntection" (and the missing "are") on purpose: the screen keeps its words as they
  // always were; do not correct them.
  console.print_line("Check to see that all the conntection properly made.");
  console.print_line();
  console.tab(30);
  console.print_line(" Any key to continue.");
  run.last_key = attended_key(run, unattended_report);
  console.clear();
}

std::string no_communications_detail(const RunState& run) {
  const LineChoice line{run.line.port_name(), identification_stop_bits};
  std::string detail = "no communications: " + line.port_name + " is " +
                       device_path_for(line.port_name, run.line.hooks().getenv) +
                       ", opened at " + settings_text(line) +
                       " (baud, parity, data bits, stop bits); ";
  const std::string answer = "\"" + printable_text(run.id_answer) + "\"";
  if (run.id_answer.empty()) {
    detail += "nothing came back to \"ID;\" (check the port, the cable, and that the radio "
              "and its interface unit are on)";
  } else if (has_prefix(run.id_answer, command::identification)) {
    detail += "the radio answered " + answer +
              ", which is neither a TS-440S (\"ID004;\") nor an R-5000 (\"ID005;\")";
  } else {
    detail += std::to_string(run.id_answer.size()) +
              " bytes came back that are no identification answer: " + answer +
              " (a wrong speed or a wrong cable makes noise like this)";
  }
  return detail;
}

}  // namespace tq27
