// Feeds arbitrary client lines, against a radio whose answers are arbitrary too, to the network
// protocol: nothing may crash or throw, every answer ends its last line, a plain answer to a
// set is one "RPRT" line, and the radio gets at most one well-formed command, never one for a
// request that was refused.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "fuzz_radio.h"
#include "link/radio_access.h"
#include "rigctl/request.h"
#include "rigctl/rig_session.h"

namespace {

using namespace tq27::rigctl;
using tq27::fuzzing::FuzzRadio;

bool is_set(Command command) {
  switch (command) {
    case Command::set_freq:
    case Command::set_mode:
    case Command::set_vfo:
    case Command::set_split_vfo:
    case Command::set_split_freq:
    case Command::set_ptt:
    case Command::set_lock_mode:
      return true;
    default:
      return false;
  }
}

bool is_rprt_line(const std::string& answer) {
  static const std::regex rprt("RPRT -?[0-9]+\n");
  return std::regex_match(answer, rprt);
}

bool is_radio_command(const std::string& command) {
  static const std::regex shapes("F[AB][0-9]{11};|MD[1-6];|FN[0-2];|SP[01];|TX;|RX;");
  return std::regex_match(command, shapes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzRadio radio = FuzzRadio::from(input);
  const std::string line = input.ConsumeRemainingBytesAsString();

  const Request request = parse_request(line);
  const std::string answer = respond(request, radio);

  if (answer.empty() != (request.command == Command::blank)) std::abort();
  if (!answer.empty() && answer.back() != '\n') std::abort();
  for (const char c : answer) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n' && c != '\t') || byte > 0x7e) std::abort();
  }
  const bool lists = !request.arguments.empty() && request.arguments[0] == "?";
  if (is_set(request.command) && !request.form.extended && !lists && !is_rprt_line(answer)) {
    std::abort();
  }
  if (radio.sent.size() > 1) std::abort();
  if (!radio.sent.empty()) {
    const bool refused = request.command == Command::invalid ||
                         request.command == Command::not_available ||
                         answer.find("RPRT -") != std::string::npos;
    if (refused || !is_set(request.command) || !is_radio_command(radio.sent[0])) std::abort();
  }
  return 0;
}
