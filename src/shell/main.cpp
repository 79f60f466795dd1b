#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  using tq27::CommandLineAction;
  const tq27::CommandLine line =
      tq27::read_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case CommandLineAction::run:
      return tq27::run_program(line.rigctld, line.flrig, line.port, line.trace);
    case CommandLineAction::help:
    case CommandLineAction::version:
      // A text that could not be written (a full disk, a closed pipe) is no success.
      if (std::fputs(line.text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tq27: cannot write the %s text: %s\n",
                     line.action == CommandLineAction::help ? "help" : "version",
                     std::strerror(errno));
        return 1;
      }
      return 0;
    case CommandLineAction::refuse:
      std::fputs(line.text.c_str(), stderr);
      return tq27::refused_command_line_status;
  }
  return tq27::refused_command_line_status;
}
