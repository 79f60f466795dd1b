#include "radio_model.h"

#include <algorithm>
#include <cstdio>

#include "default_channels.h"

namespace tq27sim {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string eleven_digits(std::uint64_t hz) {
  char text[16];
  std::snprintf(text, sizeof text, "%011llu",
                static_cast<unsigned long long>(std::min(hz, max_frequency)));
  return text;
}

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

}  // namespace

std::string memory_payload(char bank, int channel, std::uint64_t hz, char mode) {
  std::string payload;
  payload += bank;
  payload += ' ';
  payload += static_cast<char>('0' + channel / 10);
  payload += static_cast<char>('0' + channel % 10);
  payload += eleven_digits(hz);
  payload += mode;
  payload += "0    ;";
  return payload;
}

RadioModel::RadioModel(Model model) : model_(model) {
  for (int ch = 0; ch < channel_count; ++ch) receive_[ch] = memory_payload('0', ch, 0, '0');
  for (int i = 0; i < split_channel_count; ++i) {
    transmit_[i] = memory_payload('1', first_split_channel + i, 0, '0');
  }
  for (const auto& entry : default_channels()) {
    receive_[entry.channel] = memory_payload('0', entry.channel, entry.receive_hz, entry.mode);
    if (entry.channel >= first_split_channel) {
      transmit_[entry.channel - first_split_channel] =
          memory_payload('1', entry.channel, entry.transmit_hz, entry.transmit_mode);
    }
  }
}

bool RadioModel::channel_in_range(bool transmit_data, int channel) {
  return channel >= (transmit_data ? first_split_channel : 0) && channel < channel_count;
}

std::string RadioModel::memory_answer(bool transmit_data, int channel) const {
  return "MR" + (transmit_data ? transmit_[channel - first_split_channel] : receive_[channel]);
}

void RadioModel::store_memory(bool transmit_data, int channel, std::string payload) {
  (transmit_data ? transmit_[channel - first_split_channel] : receive_[channel]) =
      std::move(payload);
}

std::string RadioModel::memory_frequency(const std::string& payload) const {
  // Answer positions 7-17 are the payload's 5th to 15th characters. A channel written with
  // something else there tunes the radio nowhere.
  if (payload.size() >= 15 && all_digits(std::string_view(payload).substr(4, 11))) {
    return payload.substr(4, 11);
  }
  return eleven_digits(0);
}

char RadioModel::memory_mode(const std::string& payload) const {
  return payload.size() >= 16 ? payload[15] : '0';
}

void RadioModel::recall_channel_mode() {
  const char mode = memory_mode(receive_[state_.channel]);
  if (mode >= '1' && mode <= '6') state_.mode = mode;
}

std::uint64_t RadioModel::shown_frequency() const {
  const bool split_tx = state_.transmit && state_.split;
  switch (state_.function) {
    case '1':
      return split_tx ? state_.vfo_a : state_.vfo_b;
    case '2': {
      std::string digits = memory_frequency(receive_[state_.channel]);
      if (state_.transmit && state_.channel >= first_split_channel) {
        const std::string tx = memory_frequency(transmit_[state_.channel - first_split_channel]);
        if (tx != eleven_digits(0)) digits = tx;
      }
      return std::stoull(digits);
    }
    default:
      return split_tx ? state_.vfo_b : state_.vfo_a;
  }
}

std::string RadioModel::status_answer() const {
  char offset[16];
  std::snprintf(offset, sizeof offset, "%c%04d", state_.offset < 0 ? '-' : '+',
                state_.offset < 0 ? -state_.offset : state_.offset);
  std::string text = "IF" + eleven_digits(shown_frequency()) + "     " + offset;
  text += state_.rit ? '1' : '0';
  text += (state_.xit && model_ == Model::ts440) ? '1' : '0';
  text += ' ';
  text += static_cast<char>('0' + state_.channel / 10);
  text += static_cast<char>('0' + state_.channel % 10);
  text += (state_.transmit && model_ == Model::ts440) ? '1' : '0';
  text += state_.mode;
  text += state_.function;
  text += state_.scan ? '1' : '0';
  text += state_.split ? '1' : '0';
  text += "    ;";
  return text;
}

Reply RadioModel::set_frequency(std::uint64_t& vfo, std::string_view args, char letter) const {
  if (args.empty()) return answer(std::string("F") + letter + eleven_digits(vfo) + ";");
  if (args.size() != 11 || !all_digits(args)) return unknown();
  vfo = std::stoull(std::string(args));
  return silent();
}

Reply RadioModel::handle(std::string_view command) {
  if (command.empty()) return silent();  // a lone ";"
  if (command.size() < 2) return unknown();
  const std::string op{upper(command[0]), upper(command[1])};
  const std::string_view args = command.substr(2);
  const bool receiver = model_ == Model::r5000;
  char digit = 0;

  if (op == "ID" && args.empty()) return answer(receiver ? "ID005;" : "ID004;");
  if (op == "IF" && args.empty()) return answer(status_answer());
  if (op == "FA") return set_frequency(state_.vfo_a, args, 'A');
  if (op == "FB") return set_frequency(state_.vfo_b, args, 'B');
  if (op == "MR" || op == "MW") {
    // n x rr: bank, a column the TS-440S ignores ("0" or a blank), the channel.
    int channel = 0;
    if (args.size() < 4 || (args[0] != '0' && args[0] != '1') || (args[1] != '0' && args[1] != ' ') ||
        !two_digit_channel(args.substr(2, 2), channel)) {
      return unknown();
    }
    const bool transmit_data = args[0] == '1';
    if (!channel_in_range(transmit_data, channel)) return unknown();
    if (op == "MR") {
      if (args.size() != 4) return unknown();
      return answer(memory_answer(transmit_data, channel));
    }
    // Whatever follows "MW" is kept as it came; a later read gives it back unchanged.
    store_memory(transmit_data, channel, std::string(args) + ";");
    return silent();
  }
  if (op == "MD" && args.size() == 1 && args[0] >= '1' && args[0] <= '6') {
    state_.mode = args[0];
    return silent();
  }
  if (op == "SP" && switch_digit(args, '1', digit)) {
    state_.split = digit == '1';
    return silent();
  }
  if (op == "FN" && switch_digit(args, '2', digit)) {
    state_.function = digit;
    if (digit == '2') recall_channel_mode();
    return silent();
  }
  if (op == "RT" && switch_digit(args, '1', digit)) {
    state_.rit = digit == '1';
    return silent();
  }
  if (op == "XT" && !receiver && switch_digit(args, '1', digit)) {
    state_.xit = digit == '1';
    return silent();
  }
  if (op == "SC" && switch_digit(args, '1', digit)) {
    state_.scan = digit == '1';
    return silent();
  }
  if (op == "LK" && switch_digit(args, '1', digit)) {
    state_.lock = digit == '1';
    return silent();
  }
  if (op == "AI" && switch_digit(args, '1', digit)) {
    state_.auto_info = digit == '1';
    return silent();
  }
  if (args.empty()) {
    if (op == "RC") {
      state_.offset = 0;
      return silent();
    }
    if (op == "RU" || op == "RD") {
      state_.offset = std::clamp(state_.offset + (op == "RU" ? 10 : -10), -max_offset, max_offset);
      return silent();
    }
    if (op == "TX" && !receiver) {
      state_.transmit = true;
      return silent();
    }
    if (op == "RX") {
      state_.transmit = false;
      return silent();
    }
    if (op == "UP" || op == "DN") {
      const int step = op == "UP" ? 1 : -1;
      if (state_.function == '2') {
        state_.channel = (state_.channel + step + channel_count) % channel_count;
        recall_channel_mode();
      } else {
        turn_dial(state_.function == '1' ? 'B' : 'A', step * 10);
      }
      return silent();
    }
  }
  if (op == "MC" && (args.size() == 2 || args.size() == 3)) {
    int channel = 0;
    if (!two_digit_channel(args.substr(args.size() - 2), channel)) return unknown();
    state_.channel = channel;
    if (state_.function == '2') recall_channel_mode();
    return silent();
  }
  return unknown();
}

void RadioModel::turn_dial(char vfo_letter, std::int64_t hz) {
  std::uint64_t& vfo = vfo_letter == 'B' ? state_.vfo_b : state_.vfo_a;
  const auto moved = static_cast<std::int64_t>(vfo) + hz;
  vfo = static_cast<std::uint64_t>(std::clamp<std::int64_t>(
      moved, 0, static_cast<std::int64_t>(max_frequency)));
}

void RadioModel::set_transmit(bool on) { state_.transmit = on && model_ == Model::ts440; }

void RadioModel::set_mode(char mode) {
  if (mode >= '1' && mode <= '6') state_.mode = mode;
}

}  // namespace tq27sim
