#include "shell/command_line.h"

#include "base/failure.h"

namespace tq27 {
namespace {

std::string help_text() {
  return "usage: tq27\n"
         "       tq27 --help | --version\n"
         "\n"
         "Controls a Kenwood TS-440S transceiver (or an R-5000 receiver) over a serial\n"
         "line, in the terminal: the live status display, the memory channels read out\n"
         "and saved to PVN440.MEM in the current folder, and that file loaded back into\n"
         "the radio.\n"
         "\n"
         "tq27 takes no other arguments. It asks for the port (1 or 2) at every start;\n"
         "the two ports are the devices named by the environment:\n"
         "  TQ27_COM1   the device for port 1 (default /dev/ttyS0)\n"
         "  TQ27_COM2   the device for port 2 (default /dev/ttyS1)\n"
         "The line is 4800 baud, 8 data bits, no parity, 2 stop bits.\n"
         "\n"
         "  -h, --help  print this text and exit\n"
         "  --version   print the version and exit\n"
         "\n"
         "See tq27(1) for the keys and the reports.\n";
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  const std::string& first = args.front();
  if (args.size() == 1 && (first == "--help" || first == "-h")) {
    return {CommandLineAction::help, help_text()};
  }
  if (args.size() == 1 && first == "--version") {
    return {CommandLineAction::version, "tq27 " TQ27_VERSION "\n"};
  }
  // The first argument that is not one alone: "tq27 --help x" is as wrong as "tq27 x".
  const std::string& wrong =
      (first == "--help" || first == "-h" || first == "--version") ? args[1] : first;
  return {CommandLineAction::refuse, "tq27: unexpected argument \"" + printable_text(wrong) +
                                         "\"; tq27 takes none but --help or --version"
                                         " (see tq27 --help)\n"};
}

}  // namespace tq27
