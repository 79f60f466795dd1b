#include "shell/command_line.h"

#include <cctype>

#include "base/failure.h"

namespace tq27 {
namespace {

std::string help_text() {
  return "usage: tq27 [--port 1|2] [--rigctld[=[ADDRESS:]PORT]] [--flrig[=[ADDRESS:]PORT]]\n"
         "            [--trace=FILE]\n"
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
         "  --port 1|2  answer the port question, for a start with nobody at the\n"
         "              keyboard (a service): the greeting goes on by itself after 2 s,\n"
         "              and a report ends the run by itself after 5 s, with status 1\n"
         "  --rigctld[=[ADDRESS:]PORT]\n"
         "              while tq27 runs, serve the radio to other programs (WSJT-X,\n"
         "              fldigi, loggers: \"Hamlib NET rigctl\", model 2) with Hamlib's\n"
         "              rigctld protocol; default 127.0.0.1:4532, [::1]:4532 for IPv6\n"
         "  --flrig[=[ADDRESS:]PORT]\n"
         "              serve the radio as flrig does, with its XML-RPC protocol (fldigi\n"
         "              set to flrig, Hamlib's \"FLRig\", model 4); default\n"
         "              127.0.0.1:12345; with --rigctld too, both share the one line\n"
         "  --trace=FILE\n"
         "              append every byte sent to the radio and received from it to\n"
         "              FILE, with the time and who caused it (the screen, a client);\n"
         "              over 1 MiB it moves to FILE.1; - for standard error\n"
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

// An action with its text and nothing else set.
CommandLine told(CommandLineAction action, std::string text) {
  CommandLine line;
  line.action = action;
  line.text = std::move(text);
  return line;
}

CommandLine refused(const std::string& text) { return told(CommandLineAction::refuse, text); }

CommandLine unexpected(const std::string& argument) {
  return refused("tq27: unexpected argument \"" + printable_text(argument) +
                 "\"; tq27 takes none but --port, --rigctld, --flrig, --trace, --help or --version "
                 "(see tq27 --help)\n");
}

constexpr std::string_view port_option = "--port";

CommandLine refused_port(const std::string& value) {
  return refused("tq27: --port: \"" + printable_text(value) +
                 "\" is no port; give 1 or 2 (see tq27 --help)\n");
}

// What a server option's address may start with: a port, an IPv4 address, "[" or ":" of IPv6.
bool looks_like_address(const std::string& arg) {
  return !arg.empty() && (std::isdigit(static_cast<unsigned char>(arg[0])) != 0 ||
                          arg[0] == '[' || arg[0] == ':');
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

constexpr std::string_view trace_option = "--trace";

bool is_trace_option(const std::string& arg) {
  return arg.starts_with(trace_option) &&
         (arg.size() == trace_option.size() || arg[trace_option.size()] == '=');
}

// "--trace=FILE" into line; the refusal's text when it is wrong.
std::optional<CommandLine> read_trace(const std::string& arg, CommandLine& line) {
  if (line.trace) return unexpected(arg);
  if (arg.size() <= trace_option.size() + 1) {
    return refused("tq27: --trace needs its file: --trace=FILE, or --trace=- for standard error "
                   "(see tq27 --help)\n");
  }
  line.trace = arg.substr(trace_option.size() + 1);
  return std::nullopt;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  const std::string& first = args.front();
  if (server_option(first) != nullptr || is_trace_option(first) ||
      first.starts_with(port_option)) {
    CommandLine line;
    const ServerOption* bare = nullptr;  // the argument before, a server option without "="
    for (std::size_t at = 0; at < args.size(); ++at) {
      const std::string& arg = args[at];
      if (is_trace_option(arg)) {
        if (std::optional<CommandLine> wrong = read_trace(arg, line)) return *wrong;
        bare = nullptr;
        continue;
      }
      // "--port 1" or "--port=1", once.
      if (arg == port_option || arg.starts_with(std::string(port_option) + "=")) {
        if (!line.port.empty()) return unexpected(arg);
        const bool blank = arg == port_option;
        const std::string value = !blank                ? arg.substr(port_option.size() + 1)
                                  : at + 1 < args.size() ? args[++at]
                                                         : "";
        if (value != "1" && value != "2") return refused_port(value);
        line.port = value;
        bare = nullptr;
        continue;
      }
      const ServerOption* option = server_option(arg);
      if (option == nullptr && bare != nullptr && looks_like_address(arg)) {
        // "--rigctld 4533": the address goes after "=", as getopt's optional arguments do.
        const std::string name(bare->name);
        return refused("tq27: " + name + " takes its address after \"=\": write " + name + "=" +
                       printable_text(arg) + " (see tq27 --help)\n");
      }
      // "--rigctld --rigctld=4533" would leave one of them unserved.
      if (option == nullptr || (line.*option->address).has_value()) return unexpected(arg);
      const std::string name(option->name);
      bare = arg.size() == option->name.size() ? option : nullptr;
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
    return told(CommandLineAction::help, help_text());
  }
  if (args.size() == 1 && first == "--version") {
    return told(CommandLineAction::version, "tq27 " TQ27_VERSION "\n");
  }
  // The first argument that is not one alone: "tq27 --help x" is as wrong as "tq27 x".
  return unexpected((first == "--help" || first == "-h" || first == "--version") ? args[1]
                                                                                  : first);
}

}  // namespace tq27
