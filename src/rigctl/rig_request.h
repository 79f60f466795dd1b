#pragma once
// One request line of Hamlib's rigctld protocol, as a client sends it: a one-letter command
// ("f", "F 7074000") or a long name ("\get_freq", "\set_freq 7074000"), after an optional
// character that asks for the extended answer ("+" one item a line, or ";", "|", "," between
// items). The parser takes bytes from any program on the network: it never fails, and a line
// it cannot read is a request of no known command.

#include <string>
#include <string_view>
#include <vector>

namespace tq27 {

enum class RigCommand {
  unknown,
  get_freq, set_freq, get_mode, set_mode, get_vfo, set_vfo,
  get_split_vfo, set_split_vfo, get_split_freq, set_split_freq, get_split_mode, set_split_mode,
  get_ptt, set_ptt, get_rit, set_rit, get_xit, set_xit,
  get_powerstat, get_lock_mode, get_vfo_info, chk_vfo, dump_state, dump_caps, quit,
};

struct RigRequest {
  RigCommand command = RigCommand::unknown;
  std::string long_name;           // "set_freq"; empty for an unknown command
  std::vector<std::string> args;   // as typed
  bool extended = false;
  char separator = '\n';           // between the items of an extended answer
  bool args_ok = true;             // the command got the number of arguments it takes
};

RigRequest parse_rig_request(std::string_view line);

}  // namespace tq27
