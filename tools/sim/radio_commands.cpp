// The commands the radio knows, as tables: a new command is a new row and a small handler.

#include <algorithm>
#include <iterator>

#include "radio_model.h"
#include "radio_text.h"

namespace tq27sim {
namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

Reply answer(std::string text) { return {Reply::Kind::answer, std::move(text)}; }
Reply silent() { return {}; }
Reply unknown() { return {Reply::Kind::unknown, {}}; }

// A one-digit switch argument from "0" to `highest`.
bool switch_digit(std::string_view args, char highest, char& into) {
  if (args.size() != 1 || args[0] < '0' || args[0] > highest) return false;
  into = args[0];
  return true;
}

bool two_digit_channel(std::string_view digits, int& channel) {
  if (digits.size() != 2 || !all_digits(digits)) return false;
  channel = (digits[0] - '0') * 10 + (digits[1] - '0');
  return true;
}

// "n x rr" of MR and MW: the bank, a column the TS-440S ignores ("0" or a blank), the channel.
bool memory_address(std::string_view args, bool& transmit_data, int& channel) {
  if (args.size() < 4 || (args[0] != '0' && args[0] != '1') ||
      (args[1] != '0' && args[1] != ' ') || !two_digit_channel(args.substr(2, 2), channel)) {
    return false;
  }
  transmit_data = args[0] == '1';
  return RadioModel::channel_in_range(transmit_data, channel);
}

}  // namespace

const RadioModel::Command RadioModel::commands_[] = {
    {"ID", &RadioModel::identify, false},
    {"IF", &RadioModel::status, false},
    {"FA", &RadioModel::vfo_a_frequency, false},
    {"FB", &RadioModel::vfo_b_frequency, false},
    {"MR", &RadioModel::memory_read, false},
    {"MW", &RadioModel::memory_write, false},
    {"MD", &RadioModel::mode, false},
    {"FN", &RadioModel::function, false},
    {"RC", &RadioModel::rit_clear, false},
    {"RU", &RadioModel::rit_up, false},
    {"RD", &RadioModel::rit_down, false},
    {"TX", &RadioModel::transmit, true},
    {"RX", &RadioModel::receive, false},
    {"UP", &RadioModel::step_up, false},
    {"DN", &RadioModel::step_down, false},
    {"MC", &RadioModel::memory_channel, false},
};

const RadioModel::Switch RadioModel::switches_[] = {
    {"SP", &RadioState::split, false},     {"RT", &RadioState::rit, false},
    {"XT", &RadioState::xit, true},        {"SC", &RadioState::scan, false},
    {"LK", &RadioState::lock, false},      {"AI", &RadioState::auto_info, false},
};

Reply RadioModel::handle(std::string_view command) {
  if (command.empty()) return silent();  // a lone ";"
  if (command.size() < 2) return unknown();
  const std::string code{upper(command[0]), upper(command[1])};
  const std::string_view args = command.substr(2);
  const bool receiver = model_ == Model::r5000;

  const auto known = std::find_if(std::begin(commands_), std::end(commands_),
                                  [&](const Command& c) { return c.code == code; });
  if (known != std::end(commands_)) {
    if (known->transceiver_only && receiver) return unknown();
    return (this->*known->run)(args);
  }
  const auto on_off = std::find_if(std::begin(switches_), std::end(switches_),
                                   [&](const Switch& s) { return s.code == code; });
  char digit = 0;
  if (on_off == std::end(switches_) || (on_off->transceiver_only && receiver) ||
      !switch_digit(args, '1', digit)) {
    return unknown();
  }
  state_.*(on_off->flag) = digit == '1';
  return silent();
}

Reply RadioModel::identify(std::string_view args) {
  if (!args.empty()) return unknown();
  return answer(model_ == Model::r5000 ? "ID005;" : "ID004;");
}

Reply RadioModel::status(std::string_view args) {
  return args.empty() ? answer(status_answer()) : unknown();
}

Reply RadioModel::vfo_a_frequency(std::string_view args) {
  return set_frequency(state_.vfo_a, args, 'A');
}

Reply RadioModel::vfo_b_frequency(std::string_view args) {
  return set_frequency(state_.vfo_b, args, 'B');
}

Reply RadioModel::set_frequency(std::uint64_t& vfo, std::string_view args, char letter) const {
  if (args.empty()) return answer(std::string("F") + letter + eleven_digits(vfo) + ";");
  if (args.size() != 11 || !all_digits(args)) return unknown();
  vfo = std::stoull(std::string(args));
  return silent();
}

Reply RadioModel::memory_read(std::string_view args) {
  bool transmit_data = false;
  int channel = 0;
  if (args.size() != 4 || !memory_address(args, transmit_data, channel)) return unknown();
  return answer(memory_answer(transmit_data, channel));
}

Reply RadioModel::memory_write(std::string_view args) {
  bool transmit_data = false;
  int channel = 0;
  if (!memory_address(args, transmit_data, channel)) return unknown();
  // Whatever follows "MW" is kept as it came; a later read gives it back unchanged.
  store_memory(transmit_data, channel, std::string(args) + ";");
  return silent();
}

Reply RadioModel::mode(std::string_view args) {
  if (args.size() != 1 || args[0] < '1' || args[0] > '6') return unknown();
  state_.mode = args[0];
  return silent();
}

Reply RadioModel::function(std::string_view args) {
  char digit = 0;
  if (!switch_digit(args, '2', digit)) return unknown();
  if (state_.function == '0') state_.vfo_a_mode = state_.mode;
  if (state_.function == '1') state_.vfo_b_mode = state_.mode;
  state_.function = digit;
  if (digit == '0') state_.mode = state_.vfo_a_mode;
  if (digit == '1') state_.mode = state_.vfo_b_mode;
  if (digit == '2') recall_channel_mode();
  return silent();
}

Reply RadioModel::rit_clear(std::string_view args) {
  if (!args.empty()) return unknown();
  state_.offset = 0;
  return silent();
}

Reply RadioModel::rit_up(std::string_view args) { return move_offset(args, 10); }
Reply RadioModel::rit_down(std::string_view args) { return move_offset(args, -10); }

Reply RadioModel::move_offset(std::string_view args, int hz) {
  if (!args.empty()) return unknown();
  state_.offset = std::clamp(state_.offset + hz, -max_offset, max_offset);
  return silent();
}

Reply RadioModel::transmit(std::string_view args) {
  if (!args.empty()) return unknown();
  state_.transmit = true;
  return silent();
}

Reply RadioModel::receive(std::string_view args) {
  if (!args.empty()) return unknown();
  state_.transmit = false;
  return silent();
}

Reply RadioModel::step_up(std::string_view args) { return step(args, 1); }
Reply RadioModel::step_down(std::string_view args) { return step(args, -1); }

// UP and DN step the memory channel in memory operation, otherwise the VFO's dial by 10 Hz.
Reply RadioModel::step(std::string_view args, int direction) {
  if (!args.empty()) return unknown();
  if (state_.function == '2') {
    state_.channel = (state_.channel + direction + channel_count) % channel_count;
    recall_channel_mode();
  } else {
    turn_dial(state_.function == '1' ? 'B' : 'A', direction * 10);
  }
  return silent();
}

Reply RadioModel::memory_channel(std::string_view args) {
  int channel = 0;
  if ((args.size() != 2 && args.size() != 3) ||
      !two_digit_channel(args.substr(args.size() - 2), channel)) {
    return unknown();
  }
  state_.channel = channel;
  if (state_.function == '2') recall_channel_mode();
  return silent();
}

}  // namespace tq27sim
