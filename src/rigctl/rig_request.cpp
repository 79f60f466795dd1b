#include "rigctl/rig_request.h"

#include <array>

namespace tq27 {
namespace {

struct CommandName {
  char letter;  // 0: only the long name
  std::string_view long_name;
  RigCommand command;
  std::size_t args;
};

constexpr std::array<CommandName, 25> command_names{{
    {'f', "get_freq", RigCommand::get_freq, 0},
    {'F', "set_freq", RigCommand::set_freq, 1},
    {'m', "get_mode", RigCommand::get_mode, 0},
    {'M', "set_mode", RigCommand::set_mode, 2},
    {'v', "get_vfo", RigCommand::get_vfo, 0},
    {'V', "set_vfo", RigCommand::set_vfo, 1},
    {'s', "get_split_vfo", RigCommand::get_split_vfo, 0},
    {'S', "set_split_vfo", RigCommand::set_split_vfo, 2},
    {'i', "get_split_freq", RigCommand::get_split_freq, 0},
    {'I', "set_split_freq", RigCommand::set_split_freq, 1},
    {'x', "get_split_mode", RigCommand::get_split_mode, 0},
    {'X', "set_split_mode", RigCommand::set_split_mode, 2},
    {'t', "get_ptt", RigCommand::get_ptt, 0},
    {'T', "set_ptt", RigCommand::set_ptt, 1},
    {'j', "get_rit", RigCommand::get_rit, 0},
    {'J', "set_rit", RigCommand::set_rit, 1},
    {'z', "get_xit", RigCommand::get_xit, 0},
    {'Z', "set_xit", RigCommand::set_xit, 1},
    {0, "get_powerstat", RigCommand::get_powerstat, 0},
    {0, "get_lock_mode", RigCommand::get_lock_mode, 0},
    {0, "get_vfo_info", RigCommand::get_vfo_info, 1},
    {0, "chk_vfo", RigCommand::chk_vfo, 0},
    {0, "dump_state", RigCommand::dump_state, 0},
    {'1', "dump_caps", RigCommand::dump_caps, 0},
    {'q', "quit", RigCommand::quit, 0},
}};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_blank(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !is_blank(text[at])) ++at;
    if (at > start) words.emplace_back(text.substr(start, at - start));
  }
  return words;
}

}  // namespace

RigRequest parse_rig_request(std::string_view line) {
  RigRequest request;
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  if (!line.empty() && (line.front() == '+' || line.front() == ';' || line.front() == '|' ||
                        line.front() == ',')) {
    request.extended = true;
    request.separator = line.front() == '+' ? '\n' : line.front();
    line.remove_prefix(1);
  }
  std::vector<std::string> words = words_of(line);
  if (words.empty()) return request;
  std::string name = words.front();
  words.erase(words.begin());
  // A one-letter command may run straight into its first argument ("F7074000").
  if (name.size() > 1 && name.front() != '\\') {
    words.insert(words.begin(), name.substr(1));
    name.resize(1);
  }
  for (const CommandName& known : command_names) {
    const bool by_letter = name.size() == 1 && known.letter != 0 && name[0] == known.letter;
    const bool by_name = name.size() > 1 && std::string_view(name).substr(1) == known.long_name;
    if (!by_letter && !by_name && !(name == "Q" && known.command == RigCommand::quit)) continue;
    request.command = known.command;
    request.long_name = std::string(known.long_name);
    request.args_ok = known.command == RigCommand::set_mode
                          ? words.size() == 1 || words.size() == 2  // the passband may be left off
                          : words.size() == known.args;
    request.args = std::move(words);
    return request;
  }
  return request;
}

}  // namespace tq27
