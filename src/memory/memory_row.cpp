#include "memory/memory_row.h"

#include <cstdio>

#include "link/messages.h"
#include "link/radio_modes.h"
#include "memory/memory_answer.h"

namespace tq27 {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

char data_digit(MemoryData data) { return data == MemoryData::receive ? '0' : '1'; }

std::string eleven_digits(std::uint64_t hz) {
  char text[24];
  std::snprintf(text, sizeof text, "%011llu", static_cast<unsigned long long>(hz));
  return text;
}

AnswerReading odd(std::string fault) { return {AnswerReading::Kind::odd, {}, std::move(fault)}; }

}  // namespace

std::string megahertz_text(std::uint64_t hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(hz / 1'000'000),
                static_cast<unsigned long long>(hz % 1'000'000));
  return text;
}

std::optional<std::uint64_t> parse_megahertz(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if ((whole.empty() && fraction.empty()) || whole.size() > 6) return std::nullopt;
  std::uint64_t hz = 0;
  for (const char c : whole) {
    if (!is_digit(c)) return std::nullopt;
    hz = hz * 10 + static_cast<std::uint64_t>(c - '0');
  }
  hz *= 1'000'000;
  std::uint64_t place = 100'000;
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    const char c = fraction[i];
    if (!is_digit(c) || (i >= 6 && c != '0')) return std::nullopt;
    hz += static_cast<std::uint64_t>(c - '0') * place;
    place /= 10;
  }
  return hz;
}

std::optional<std::string_view> mode_name(char digit) {
  if (const RadioMode* mode = radio_mode_of(digit)) return mode->memory;
  return std::nullopt;
}

std::optional<char> mode_digit(std::string_view name) {
  // Hamlib's names are other radios' names too: "RTTY" is the radio's FSK.
  for (const RadioMode& mode : radio_modes) {
    if (same_letters(name, mode.memory) || same_letters(name, mode.hamlib)) return mode.digit;
  }
  return std::nullopt;
}

bool is_split_channel(int channel) {
  return channel >= first_split_channel && channel < memory_channels;
}

std::string memory_answer(MemoryData data, int channel, std::optional<ChannelSetting> setting) {
  const ChannelSetting held = setting.value_or(ChannelSetting{});
  return std::string("MR") + data_digit(data) + ' ' + channel_text(channel) +
         eleven_digits(held.hz) + held.mode_digit + "0    ;";
}

AnswerReading read_answer(std::string_view answer, int channel, MemoryData data) {
  // First the rule every whole answer meets, then what an ordinary one holds besides.
  if (std::string fault = memory_answer_fault(answer, data_digit(data), channel); !fault.empty()) {
    return odd(std::move(fault));
  }
  namespace at = memory_layout;
  // A whole answer has its one ";" at the end (memory_answer_fault).
  if (characters(answer, at::radio_own) != "0    " ||
      character_at(answer, at::bank_column) != " ") {
    return odd("not a memory answer");
  }
  const std::uint64_t hz = std::stoull(characters(answer, at::hz));
  const char mode = character_at(answer, at::mode).front();
  if (hz == 0 && mode == '0') return {AnswerReading::Kind::empty, {}, {}};
  if (!mode_name(mode)) return odd("unknown mode digit " + std::string(1, mode));
  if (!in_tuning_range(hz)) {
    return odd("frequency " + megahertz_text(hz) + " MHz outside 0.1-30 MHz");
  }
  return {AnswerReading::Kind::tuned, {hz, mode}, {}};
}

MemoryRow memory_row(const MemoryBank& bank, int channel) {
  MemoryRow row;
  row.channel = channel;
  const RadioAnswer& receive = bank.receive_answer[static_cast<std::size_t>(channel)];
  const AnswerReading rx = read_answer(receive, channel, MemoryData::receive);
  using Kind = AnswerReading::Kind;
  const auto keep_raw = [&] {
    row.kind = MemoryRow::Kind::raw;
    row.receive_answer = receive;
    if (is_split_channel(channel)) row.transmit_answer = bank.transmit_answer_of(channel);
    return row;
  };
  if (rx.kind == Kind::odd) return keep_raw();

  if (!is_split_channel(channel)) {
    row.kind = rx.kind == Kind::empty ? MemoryRow::Kind::empty : MemoryRow::Kind::tuned;
    row.receive = rx.setting;
    return row;
  }
  const AnswerReading tx =
      read_answer(bank.transmit_answer_of(channel), channel, MemoryData::transmit);
  if (rx.kind == Kind::empty) {
    if (tx.kind == Kind::empty) return row;  // empty
    return keep_raw();
  }
  row.kind = MemoryRow::Kind::tuned;
  row.receive = rx.setting;
  if (tx.kind == Kind::empty) {
    row.transmit = MemoryRow::Transmit::none;
  } else if (tx.kind == Kind::odd || tx.setting.mode_digit != rx.setting.mode_digit) {
    // A channel list has one mode per channel.
    return keep_raw();
  } else if (tx.setting.hz == rx.setting.hz) {
    row.transmit = MemoryRow::Transmit::same;
  } else {
    row.transmit = MemoryRow::Transmit::split;
    row.transmit_hz = tx.setting.hz;
  }
  return row;
}

void store_row(MemoryBank& bank, const MemoryRow& row) {
  const auto index = static_cast<std::size_t>(row.channel);
  RadioAnswer& receive = bank.receive_answer[index];
  const bool split = is_split_channel(row.channel);
  switch (row.kind) {
    case MemoryRow::Kind::empty:
      receive = memory_answer(MemoryData::receive, row.channel);
      if (split) bank.transmit_answer_of(row.channel) = memory_answer(MemoryData::transmit, row.channel);
      break;
    case MemoryRow::Kind::tuned:
      receive = memory_answer(MemoryData::receive, row.channel, row.receive);
      if (split) {
        std::optional<ChannelSetting> transmit;
        if (row.transmit == MemoryRow::Transmit::same) transmit = row.receive;
        if (row.transmit == MemoryRow::Transmit::split) {
          transmit = ChannelSetting{row.transmit_hz, row.receive.mode_digit};
        }
        bank.transmit_answer_of(row.channel) =
            memory_answer(MemoryData::transmit, row.channel, transmit);
      }
      break;
    case MemoryRow::Kind::raw:
      receive = row.receive_answer;
      if (split) bank.transmit_answer_of(row.channel) = row.transmit_answer;
      break;
  }
  bank.mode_label[index] = memory_mode_label(receive);
}

}  // namespace tq27
