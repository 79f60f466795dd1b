#pragma once
// tq27's command line: --rigctld[=[ADDRESS:]PORT] and --flrig[=[ADDRESS:]PORT] serve the radio
// to other programs while tq27 runs, each alone or both; --port 1|2 answers the port question,
// for a run with nobody at the keyboard; --trace=FILE traces the radio's line; --help and
// --version print their text and end without touching the terminal or the radio.

#include <optional>
#include <string>
#include <vector>

#include "net/listen_address.h"

namespace tq27 {

enum class CommandLineAction {
  run,      // the program itself (with rigctld or flrig set, serving the radio too)
  help,     // print `text` on stdout, exit 0
  version,  // print `text` on stdout, exit 0
  refuse,   // print `text` on stderr, exit 2
};

struct CommandLine {
  CommandLineAction action = CommandLineAction::run;
  std::string text;
  std::optional<ListenAddress> rigctld;  // where to serve Hamlib's network protocol
  std::optional<ListenAddress> flrig;    // where to serve flrig's XML-RPC protocol
  std::optional<std::string> trace;      // --trace=FILE: the line's trace ("-": standard error)
  std::string port = {};  // --port: "1" or "2", the answer to the port question; empty: asked
};

inline constexpr int refused_command_line_status = 2;

// args: the arguments after the program's name.
CommandLine read_command_line(const std::vector<std::string>& args);

}  // namespace tq27
