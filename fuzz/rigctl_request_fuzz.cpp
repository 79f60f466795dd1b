// Feeds arbitrary client bytes, against a radio whose answers are arbitrary too, to the network
// protocol: the bytes are cut into lines and each line answered whole. Nothing may crash or
// throw; a line never holds a line end; every answer ends its last line; a plain answer to a
// set is one "RPRT" line; a line's answer is its requests' answers in turn; the radio gets only
// well-formed commands, no more than the request's own, and none for a request that was
// refused but the way back to the operator's VFO.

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
#include "rigctl/request_answer.h"
#include "rigctl/request_line.h"

namespace {

using namespace tq27;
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
    case Command::set_split_mode:
    case Command::set_split_freq_mode:
    case Command::set_func:
    case Command::set_mem:
    case Command::vfo_op:
    case Command::set_level:
    case Command::set_parm:
    case Command::set_trn:
    case Command::set_cache:
    case Command::set_twiddle:
    case Command::pause:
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
  static const std::regex shapes(
      "F[AB][0-9]{11};|MD[1-6];|FN[0-2];|SP[01];|TX;|RX;|LK[01];|RT[01];|XT[01];|UP;|DN;|"
      "MC [0-9]{2};");
  return std::regex_match(command, shapes);
}

// The most a request sends: the split mode goes over to the other VFO and back.
std::size_t most_sent(Command command) {
  switch (command) {
    case Command::set_split_freq_mode: return 4;
    case Command::set_split_mode: return 3;
    case Command::get_split_mode:
    case Command::get_split_freq_mode: return 2;
    default: return 1;
  }
}

bool reads_other_vfo(Command command) {
  return command == Command::get_split_mode || command == Command::get_split_freq_mode;
}

void check_request(const Request& request, FuzzRadio& radio, std::string& line_answer) {
  radio.sent.clear();
  const std::string answer = respond(request, radio);
  line_answer += answer;

  if (answer.empty() || answer.back() != '\n') std::abort();
  for (const char c : answer) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n' && c != '\t') || byte > 0x7e) std::abort();
  }
  const bool lists = !request.arguments.empty() && request.arguments[0] == "?";
  if (is_set(request.command) && !request.form.extended && !lists && !is_rprt_line(answer)) {
    std::abort();
  }
  if (radio.sent.size() > most_sent(request.command)) std::abort();
  for (const std::string& command : radio.sent) {
    if (!is_radio_command(command)) std::abort();
  }
  if (radio.sent.empty()) return;
  const bool refused = request.command == Command::invalid ||
                       request.command == Command::not_available ||
                       answer.find("RPRT -") != std::string::npos;
  if (reads_other_vfo(request.command)) {
    // There and back, whatever the radio answered.
    if (radio.sent.size() != 2 || radio.sent[0] == radio.sent[1]) std::abort();
    return;
  }
  if (refused || !is_set(request.command)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzRadio radio = FuzzRadio::from(input);
  std::string received = input.ConsumeRemainingBytesAsString();

  while (!received.empty()) {
    const std::size_t before = received.size();
    const std::optional<std::string> line = take_request_line(received);
    if (!line) {
      // Only a line still without its end stays behind, whole.
      if (received.size() != before || received.find_first_of("\r\n") != std::string::npos) {
        std::abort();
      }
      break;
    }
    if (line->find_first_of("\r\n") != std::string::npos) std::abort();
    const std::size_t taken = before - received.size();
    if (taken != line->size() + 1 && taken != line->size() + 2) std::abort();

    const std::vector<Request> requests = read_requests(*line);
    std::string expected;
    for (const Request& request : requests) check_request(request, radio, expected);
    FuzzRadio whole = radio;
    if (answer_line(*line, whole) != expected) std::abort();
    if (ends_session(*line) != (!requests.empty() && requests.back().command == Command::quit)) {
      std::abort();
    }
    if (ends_session(*line)) break;
  }
  return 0;
}
