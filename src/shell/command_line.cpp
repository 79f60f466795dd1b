#include "shell/command_line.h"

#include "base/failure.h"
#include "link/radio_link.h"

namespace tq27 {
namespace {

std::string help_text() {
  return "usage: tq27 [--rigctld[=[ADDRESS:]PORT]] [--flrig[=[ADDRESS:]PORT]]\n"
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
         "The line is " + settings_words() + ".\n"
         "\n"
         "  --rigctld[=[ADDRESS:]PORT]\n"
         "              while tq27 runs, serve the radio to other programs (WSJT-X,\n"
         "              fldigi, loggers: \"Hamlib NET rigctl\", model 2) with Hamlib's\n"
         "              rigctld protocol; default 127.0.0.1:4532, [::1]:4532 for IPv6\n"
         "  --flrig[=[ADDRESS:]PORT]\n"
         "              serve the radio as flrig does, with its XML-RPC protocol (fldigi\n"
         "              set to flrig, Hamlib's \"FLRig\", model 4); default\n"
         "              127.0.0.1:12345; with --rigctld too, both share the one line\n"
         "  -h, --help  print this text and exit\n"
         "  --version   print the version and exit\n"
         "tq27 takes no other arguments.\n"
         "\n"
         "See tq27(1) for the keys and the reports.\n";
}

struct ServerOption {
  std::string_view name;
  int default_port;
  std::optional<ListenAddress> CommandLine::*address;
};

constexpr ServerOption server_options[] = {
    {"--rigctld", default_listen_port, &CommandLine::rigctld},
    {"--flrig", default_flrig_port, &CommandLine::flrig},
};

CommandLine refused(const std::string& text) { return {CommandLineAction::refuse, text, {}, {}}; }

CommandLine unexpected(const std::string& argument) {
  return refused("tq27: unexpected argument \"" + printable_text(argument) +
                 "\"; tq27 takes none but --rigctld, --flrig, --help or --version (see tq27 "
                 "--help)\n");
}

const ServerOption* server_option(const std::string& arg) {
  for (const ServerOption& option : server_options) {
    if (arg.starts_with(option.name) &&
        (arg.size() == option.name.size() || arg[option.name.size()] == '=')) {
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  const std::string& first = args.front();
  if (server_option(first) != nullptr) {
    CommandLine line;
    for (const std::string& arg : args) {
      const ServerOption* option = server_option(arg);
      // "--rigctld --rigctld=4533" would leave one of them unserved.
      if (option == nullptr || (line.*option->address).has_value()) return unexpected(arg);
      const std::string name(option->name);
      if (arg.size() == option->name.size()) {
        line.*option->address = ListenAddress{std::string(default_listen_host),
                                              option->default_port};
        continue;
      }
      std::string why;
      std::optional<ListenAddress>& address = line.*option->address;
      address = parse_listen_address(arg.substr(name.size() + 1), why, option->default_port);
      if (!address) {
        return refused("tq27: " + name + ": " + printable_text(why) + " (see tq27 --help)\n");
      }
    }
    return line;
  }
  if (args.size() == 1 && (first == "--help" || first == "-h")) {
    return {CommandLineAction::help, help_text(), {}, {}};
  }
  if (args.size() == 1 && first == "--version") {
    return {CommandLineAction::version, "tq27 " TQ27_VERSION "\n", {}, {}};
  }
  // The first argument that is not one alone: "tq27 --help x" is as wrong as "tq27 x".
  return unexpected((first == "--help" || first == "-h" || first == "--version") ? args[1]
                                                                                  : first);
}

}  // namespace tq27
