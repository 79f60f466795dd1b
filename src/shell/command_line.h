#pragma once
// tq27's command line: the program takes no arguments of its own; --help and --version print
// their text and end without touching the terminal or the radio.

#include <string>
#include <vector>

namespace tq27 {

enum class CommandLineAction {
  run,      // no arguments: the program itself
  help,     // print `text` on stdout, exit 0
  version,  // print `text` on stdout, exit 0
  refuse,   // print `text` on stderr, exit 2
};

struct CommandLine {
  CommandLineAction action = CommandLineAction::run;
  std::string text;
};

inline constexpr int refused_command_line_status = 2;

// args: the arguments after the program's name.
CommandLine read_command_line(const std::vector<std::string>& args);

}  // namespace tq27
