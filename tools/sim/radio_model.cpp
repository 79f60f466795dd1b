#include "radio_model.h"

#include <algorithm>
#include <cstdio>

#include "default_channels.h"
#include "radio_text.h"

namespace tq27sim {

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
