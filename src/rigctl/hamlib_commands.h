#pragma once
// Every command Hamlib 4.5.4's rigctld knows, by letter and by long name, with what this
// program does with it.

#include <string_view>

#include "rigctl/request.h"

namespace tq27::rigctl {

struct HamlibCommand {
  char letter;  // 0: only by its long name
  std::string_view name;
  Command command;
  int arguments;  // how many the command reads; Command::not_available reads the whole line
  AnswerForm answer_form = AnswerForm::report;
};

const HamlibCommand* find_command_letter(char letter);
const HamlibCommand* find_command_name(std::string_view name);

}  // namespace tq27::rigctl
