#pragma once
// One memory channel as a row of a channel table, and back: what the radio's memory answers
// say in the terms a channel list uses (receive frequency, mode by name, a transmit frequency
// for the split channels 90-99). An answer that is not an ordinary answer for its place (no
// answer, a cut one, stray bytes, another channel's) is kept as it came, so that a table
// gives back every answer byte for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/tuning_range.h"
#include "memory/memory_bank.h"

namespace tq27 {

// The two kinds of memory data: "MR0" answers hold a channel's receive data, "MR1" answers
// the transmit data of a split channel 90-99.
enum class MemoryData { receive, transmit };

// The modes by the names channel lists use: "LSB", "USB", "CW", "FM", "AM", "FSK" for the
// radio's mode digits 1-6.
std::optional<std::string_view> mode_name(char mode_digit);
// The mode digit of a name, in any case; "RTTY" is taken as FSK, as other radios name it.
std::optional<char> mode_digit(std::string_view name);

// Hertz as channel lists write megahertz: "14.250000", six decimals.
std::string megahertz_text(std::uint64_t hz);
// Megahertz as a channel list may write them ("14.25", "7.030000", "28", ".5"): at most six
// decimals that count, further ones zeros; nullopt for anything else.
std::optional<std::uint64_t> parse_megahertz(std::string_view text);

struct ChannelSetting {
  std::uint64_t hz = 0;
  char mode_digit = '0';
  friend bool operator==(const ChannelSetting&, const ChannelSetting&) = default;
};

// How one answer stands for its place in the bank.
struct AnswerReading {
  enum class Kind { tuned, empty, odd } kind = Kind::odd;
  ChannelSetting setting;  // for tuned
  std::string fault;       // for odd: what is wrong, in the operator's words (printable ASCII)
};

// tuned: exactly "MR", the data digit, a blank, the channel's two digits, 11 digits of hertz
// within what the radio tunes, a mode digit 1-6, "0", four blanks and ";". empty: the same
// with every digit of the frequency and the mode "0" (what the radio answers for a channel
// never stored). Anything else is odd.
AnswerReading read_answer(std::string_view answer, int channel, MemoryData data);

// The answer the radio gives for a channel holding setting; without one, an empty channel's.
std::string memory_answer(MemoryData data, int channel,
                          std::optional<ChannelSetting> setting = std::nullopt);

struct MemoryRow {
  // empty: the channel holds nothing. tuned: receive (and for 90-99 transmit) as below.
  // raw: at least one answer is odd; both are kept as they came.
  enum class Kind { empty, tuned, raw };
  // The transmit side of a tuned split channel: on the receive frequency, on a frequency of
  // its own, or never stored (an empty transmit answer).
  enum class Transmit { same, split, none };

  int channel = 0;
  Kind kind = Kind::empty;
  ChannelSetting receive;
  Transmit transmit = Transmit::same;
  std::uint64_t transmit_hz = 0;  // for split
  RadioAnswer receive_answer;     // for raw
  RadioAnswer transmit_answer;    // for raw, channels 90-99
};

bool is_split_channel(int channel);

// The row of a channel 0-99. A split channel's transmit data counts as tuned only in the
// receive data's mode.
MemoryRow memory_row(const MemoryBank& bank, int channel);

// Stores a row's answers into the bank (and the mode label of its receive answer).
void store_row(MemoryBank& bank, const MemoryRow& row);

}  // namespace tq27
