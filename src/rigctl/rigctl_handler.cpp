#include "rigctl/rigctl_handler.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "link/messages.h"
#include "rigctl/rig_description.h"
#include "rigctl/rig_request.h"
#include "rigctl/rig_state.h"

namespace tq27 {
namespace {

// Hamlib's error numbers, as rigctld answers them.
constexpr int invalid = -1;        // a bad or missing argument, an unknown command
constexpr int timed_out_code = -5;
constexpr int protocol_error = -8;  // the radio answered something else
constexpr int not_available = -11;  // the radio cannot do it

// The poll's own pause, for a client's own exchange.
constexpr int query_counts = 150;

struct RigError {
  int code;
};
// Thrown by an access that answers from what is known when the request needs the radio.
struct NeedsLine {};

// The radio as a request sees it.
class RadioAccess {
 public:
  virtual ~RadioAccess() = default;
  virtual RadioAnswer ask(std::string_view query) = 0;  // "IF;", "FA;", "FB;"
  virtual void send(const std::string& command) = 0;
};

// Answers from the latest poll; needs the line for anything else.
class KnownAccess : public RadioAccess {
 public:
  explicit KnownAccess(const RadioLine& line) : line_(line) {}
  RadioAnswer ask(std::string_view query) override {
    if (auto known = line_.recent_answer(query, known_answer_age)) return *known;
    throw NeedsLine{};
  }
  void send(const std::string&) override { throw NeedsLine{}; }

 private:
  const RadioLine& line_;
};

// The radio's own exchanges, at a boundary of the line.
class LineAccess : public RadioAccess {
 public:
  LineAccess(RadioLink& link, const RadioLine* line) : link_(link), line_(line) {}
  RadioAnswer ask(std::string_view query) override {
    if (line_ != nullptr) {
      if (auto known = line_->recent_answer(query, known_answer_age)) return *known;
    }
    link_.send_line(query);
    link_.settle(query_counts);
    RadioAnswer answer = link_.take_answer();
    if (answer.empty()) throw RigError{timed_out_code};
    return answer;
  }
  void send(const std::string& command) override { link_.send_line(command); }

 private:
  RadioLink& link_;
  const RadioLine* line_;
};

struct Answer {
  std::vector<std::pair<std::string, std::string>> items;  // key, value
  bool is_set = false;
};

RigStatus status_of(RadioAccess& radio) {
  const RadioAnswer answer = radio.ask(command::status_query);
  const auto status = read_rig_status(answer);
  if (!status) throw RigError{protocol_error};
  return *status;
}

long long vfo_frequency(RadioAccess& radio, char letter) {
  const RadioAnswer answer = radio.ask(letter == 'A' ? command::vfo_a_query : command::vfo_b_query);
  const auto frequency = read_vfo_frequency(answer, letter);
  if (!frequency) throw RigError{protocol_error};
  return *frequency;
}

// Hamlib sends frequencies as "7074000.000000"; the radio takes whole hertz.
long long frequency_arg(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
    throw RigError{invalid};
  }
  const long long hz = std::llround(value);
  if (hz < lowest_frequency_hz || hz > highest_frequency_hz) throw RigError{invalid};
  return hz;
}

int whole_arg(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end != text.c_str() + text.size() || value < -1000000 || value > 1000000) {
    throw RigError{invalid};
  }
  return static_cast<int>(value);
}

std::string frequency_command(char vfo_letter, long long hz) {
  std::string digits = std::to_string(hz);
  digits.insert(0, 8 - digits.size(), '0');
  return command::set_frequency(std::string(1, vfo_letter), digits);
}

// The VFO letter the radio receives on; nullopt in memory operation.
std::optional<char> receive_vfo(const RigStatus& status) {
  if (status.function_digit == '0') return 'A';
  if (status.function_digit == '1') return 'B';
  return std::nullopt;
}

std::string vfo_name(char function_digit) {
  return function_digit == '0' ? "VFOA" : function_digit == '1' ? "VFOB" : "MEM";
}

// Hamlib's mode names the radio lacks: not available rather than invalid.
bool is_hamlib_mode(std::string_view name) {
  for (const std::string_view known :
       {"CWR", "RTTYR", "PKTLSB", "PKTUSB", "PKTFM", "PKTAM", "WFM", "SAM", "SAL", "SAH", "DSB",
        "FMN", "ECSSUSB", "ECSSLSB", "FAX", "AMS", "AMN", "C4FM", "DD"}) {
    if (name == known) return true;
  }
  return false;
}

char mode_arg(const std::string& name) {
  const char digit = rig_mode_digit(name);
  if (digit != '\0') return digit;
  throw RigError{is_hamlib_mode(name) ? not_available : invalid};
}

Answer carry_out(const RigRequest& request, RadioAccess& radio, bool receiver_only) {
  const auto& args = request.args;
  Answer answer;
  const auto set = [&answer] { answer.is_set = true; };
  switch (request.command) {
    case RigCommand::get_freq:
      answer.items = {{"Frequency", std::to_string(status_of(radio).frequency_hz)}};
      break;
    case RigCommand::set_freq: {
      const long long hz = frequency_arg(args[0]);
      const auto vfo = receive_vfo(status_of(radio));
      if (!vfo) throw RigError{not_available};
      radio.send(frequency_command(*vfo, hz));
      set();
      break;
    }
    case RigCommand::get_mode: {
      const RigStatus status = status_of(radio);
      answer.items = {{"Mode", std::string(rig_mode_name(status.mode_digit))},
                      {"Passband", std::to_string(rig_passband(status.mode_digit))}};
      break;
    }
    case RigCommand::set_mode: {
      const char digit = mode_arg(args[0]);
      if (args.size() == 2) whole_arg(args[1]);  // the radio's filters are its own
      radio.send(command::set_mode(std::string(1, digit)));
      set();
      break;
    }
    case RigCommand::get_vfo:
      answer.items = {{"VFO", vfo_name(status_of(radio).function_digit)}};
      break;
    case RigCommand::set_vfo: {
      const std::string& vfo = args[0];
      if (vfo == "VFOA" || vfo == "A") {
        radio.send("FN0;");
      } else if (vfo == "VFOB" || vfo == "B") {
        radio.send("FN1;");
      } else if (vfo == "MEM") {
        radio.send("FN2;");
      } else if (vfo == "currVFO" || vfo == "VFO" || vfo == "RX") {
        // The one that is in use already.
      } else if (vfo == "VFOC" || vfo == "Main" || vfo == "Sub" || vfo == "TX" ||
                 vfo.starts_with("Main") || vfo.starts_with("Sub")) {
        throw RigError{not_available};
      } else {
        throw RigError{invalid};
      }
      set();
      break;
    }
    case RigCommand::get_split_vfo: {
      const RigStatus status = status_of(radio);
      std::string transmit = vfo_name(status.function_digit);
      if (status.split && status.function_digit != '2') {
        transmit = status.function_digit == '0' ? "VFOB" : "VFOA";
      }
      answer.items = {{"Split", status.split ? "1" : "0"}, {"TX VFO", transmit}};
      break;
    }
    case RigCommand::set_split_vfo: {
      if (receiver_only) throw RigError{not_available};
      if (args[0] != "0" && args[0] != "1") throw RigError{invalid};
      radio.send(args[0] == "1" ? "SP1;" : "SP0;");
      set();
      break;
    }
    case RigCommand::get_split_freq: {
      if (receiver_only) throw RigError{not_available};
      const auto vfo = receive_vfo(status_of(radio));
      if (!vfo) throw RigError{not_available};
      answer.items = {{"TX Frequency", std::to_string(vfo_frequency(radio, *vfo == 'A' ? 'B' : 'A'))}};
      break;
    }
    case RigCommand::set_split_freq: {
      if (receiver_only) throw RigError{not_available};
      const long long hz = frequency_arg(args[0]);
      const auto vfo = receive_vfo(status_of(radio));
      if (!vfo) throw RigError{not_available};
      radio.send(frequency_command(*vfo == 'A' ? 'B' : 'A', hz));
      set();
      break;
    }
    case RigCommand::get_split_mode: {
      if (receiver_only) throw RigError{not_available};
      const RigStatus status = status_of(radio);
      answer.items = {{"TX Mode", std::string(rig_mode_name(status.mode_digit))},
                      {"TX Passband", std::to_string(rig_passband(status.mode_digit))}};
      break;
    }
    case RigCommand::set_split_mode: {
      if (receiver_only) throw RigError{not_available};
      const char digit = mode_arg(args[0]);
      whole_arg(args[1]);
      // Both VFOs share the mode the radio shows: asking for it is fine, another is not.
      if (status_of(radio).mode_digit != digit) throw RigError{not_available};
      set();
      break;
    }
    case RigCommand::get_ptt:
      answer.items = {{"PTT", status_of(radio).transmitting ? "1" : "0"}};
      break;
    case RigCommand::set_ptt: {
      if (receiver_only) throw RigError{not_available};
      const std::string& ptt = args[0];
      if (ptt == "0") {
        radio.send(std::string(command::receive));
      } else if (ptt == "1" || ptt == "2" || ptt == "3") {
        radio.send(std::string(command::transmit));
      } else {
        throw RigError{invalid};
      }
      set();
      break;
    }
    case RigCommand::get_rit: {
      const RigStatus status = status_of(radio);
      answer.items = {{"RIT", std::to_string(status.rit ? status.offset_hz : 0)}};
      break;
    }
    case RigCommand::get_xit: {
      const RigStatus status = status_of(radio);
      answer.items = {{"XIT", std::to_string(status.xit ? status.offset_hz : 0)}};
      break;
    }
    case RigCommand::get_vfo_info: {
      const RigStatus status = status_of(radio);
      const std::string& vfo = args[0];
      long long hz = status.frequency_hz;
      if ((vfo == "VFOA" && status.function_digit != '0') ||
          (vfo == "VFOB" && status.function_digit != '1')) {
        hz = vfo_frequency(radio, vfo == "VFOA" ? 'A' : 'B');
      }
      answer.items = {{"Freq", std::to_string(hz)},
                      {"Mode", std::string(rig_mode_name(status.mode_digit))},
                      {"Width", std::to_string(rig_passband(status.mode_digit))},
                      {"Split", status.split ? "1" : "0"},
                      {"SatMode", "0"}};
      break;
    }
    case RigCommand::get_lock_mode:
      answer.items = {{"Locked", "0"}};
      break;
    case RigCommand::get_powerstat:
      answer.items = {{"Power Status", "1"}};
      break;
    case RigCommand::set_rit:
    case RigCommand::set_xit:
      throw RigError{not_available};
    default:
      throw RigError{invalid};
  }
  return answer;
}

std::string header_of(const RigRequest& request) {
  std::string header = request.long_name + ":";
  for (const std::string& arg : request.args) header += " " + arg;
  return header;
}

std::string rprt(int code) { return "RPRT " + std::to_string(code) + "\n"; }

std::string formatted(const RigRequest& request, const Answer& answer) {
  if (!request.extended) {
    if (answer.is_set) return rprt(0);
    std::string text;
    for (const auto& item : answer.items) text += item.second + "\n";
    return text;
  }
  std::string text = header_of(request) + request.separator;
  for (const auto& item : answer.items) {
    text += item.first + ": " + item.second + request.separator;
  }
  return text + rprt(0);
}

std::string formatted_error(const RigRequest& request, int code) {
  if (!request.extended || request.command == RigCommand::unknown) return rprt(code);
  return header_of(request) + request.separator + rprt(code);
}

}  // namespace

// Requests whose answer never needs the radio.
std::optional<Reply> RigctlHandler::answer_now(std::string_view line, const RadioLine& radio_line) {
  const RigRequest request = parse_rig_request(line);
  switch (request.command) {
    case RigCommand::quit:
      return Reply{"", true};
    case RigCommand::chk_vfo:
      return Reply{request.extended ? "ChkVFO: 0\n" : "0\n", false};
    case RigCommand::dump_state:
      return Reply{dump_state_text(receiver_only_), false};
    case RigCommand::dump_caps:
      return Reply{dump_caps_text(receiver_only_), false};
    default:
      break;
  }
  if (request.command == RigCommand::unknown || !request.args_ok) {
    return Reply{formatted_error(request, invalid), false};
  }
  KnownAccess known(radio_line);
  try {
    return Reply{formatted(request, carry_out(request, known, receiver_only_)), false};
  } catch (const NeedsLine&) {
    return std::nullopt;
  } catch (const RigError& error) {
    // A fault of the request itself; one of the radio's answer is asked again on the line.
    if (error.code == protocol_error) return std::nullopt;
    return Reply{formatted_error(request, error.code), false};
  }
}

Reply RigctlHandler::answer_with_line(std::string_view line, RadioLink& link) {
  const RigRequest request = parse_rig_request(line);
  LineAccess radio(link, line_);
  try {
    return Reply{formatted(request, carry_out(request, radio, receiver_only_)), false};
  } catch (const RigError& error) {
    return Reply{formatted_error(request, error.code), false};
  }
}

Reply RigctlHandler::timed_out(std::string_view line) {
  return Reply{formatted_error(parse_rig_request(line), timed_out_code), false};
}

}  // namespace tq27
