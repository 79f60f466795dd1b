#include "shell/command_line.h"

#include "base/failure.h"

namespace tq27 {
namespace {

std::string help_text() {
  return "usage: tq27 [--rigctld[=[ADDRESS:]PORT]]\n"
         "       tq27 --help | --version\n"
         "\n"
         "Controls a Kenwood TS-440S transceiver (or an R-5000 receiver) over a serial\n"
         "line, in the terminal: the live status display, the memory channels read out\n"
         "and saved to PVN440.MEM in the current folder, and that file loaded back into\n"
         "the radio.\n"
         "\n"
         "It asks for the port (1 or 2) at every start; the two ports are the devices\n"
         "named by the environment:\n"
         "  TQ27_COM1   the device for port 1 (default /dev/ttyS0)\n"
         "  TQ27_COM2   the device for port 2 (default /dev/ttyS1)\n"
         "The line is 4800 baud, 8 data bits, no parity, 2 stop bits.\n"
         "\n"
         "  --rigctld[=[ADDRESS:]PORT]\n"
         "              while tq27 runs, serve the radio to other programs (WSJT-X,\n"
         "              fldigi, loggers: \"Hamlib NET rigctl\", model 2) with Hamlib's\n"
         "              rigctld protocol; default 127.0.0.1:4532, [::1]:4532 for IPv6\n"
         "  -h, --help  print this text and exit\n"
         "  --version   print the version and exit\n"
         "tq27 takes no other arguments.\n"
         "\n"
         "See tq27(1) for the keys and the reports.\n";
}

constexpr std::string_view rigctld_option = "--rigctld";

CommandLine refused(const std::string& text) { return {CommandLineAction::refuse, text, {}}; }

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  const std::string& first = args.front();
  if (args.size() == 1 && first.starts_with(rigctld_option) &&
      (first.size() == rigctld_option.size() || first[rigctld_option.size()] == '=')) {
    CommandLine line;
    if (first.size() == rigctld_option.size()) {
      line.rigctld = ListenAddress{};
      return line;
    }
    std::string why;
    line.rigctld = parse_listen_address(first.substr(rigctld_option.size() + 1), why);
    if (!line.rigctld) {
      return refused("tq27: --rigctld: " + printable_text(why) + " (see tq27 --help)\n");
    }
    return line;
  }
  if (args.size() == 1 && (first == "--help" || first == "-h")) {
    return {CommandLineAction::help, help_text(), {}};
  }
  if (args.size() == 1 && first == "--version") {
    return {CommandLineAction::version, "tq27 " TQ27_VERSION "\n", {}};
  }
  // The first argument that is not one alone: "tq27 --help x" is as wrong as "tq27 x".
  const std::string& wrong =
      (first == "--help" || first == "-h" || first == "--version") ? args[1] : first;
  return refused("tq27: unexpected argument \"" + printable_text(wrong) +
                 "\"; tq27 takes none but --rigctld, --help or --version (see tq27 --help)\n");
}

}  // namespace tq27
