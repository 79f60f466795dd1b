#pragma once
// Every answer field the program reads (the commands it sends are link/radio_commands.h's).
// Positions in an answer count from 1 at the first letter of its two-letter prefix; a piece
// beyond the answer's end is shorter or empty, never an error.

#include <optional>
#include <string>
#include <string_view>

#include "link/memory_layout.h"
#include "link/status_layout.h"

namespace tq27 {

// Characters first..last (1-based) of text, those that exist.
std::string characters(std::string_view text, int first, int last);
std::string characters(std::string_view text, AnswerPlace place);
// The character at position (1-based), or the empty text.
std::string character_at(std::string_view text, int position);

// True when text is one digit or more and nothing else.
bool all_digits(std::string_view text);

// One blank (or "-" for a negative number), then the digits without leading zeros.
std::string decimal_text(long long number);

// Mode digit to three-character label: "1" LSB, "2" USB, "3" " CW", "4" " FM", "5" " AM",
// "6" FSK; nothing for any other text.
struct ModeTable {
  static std::optional<std::string> label(std::string_view digit);
};

// Function digit to six-character label: "0" "  A   ", "1" "  B   ", "2" "Memory".
struct FunctionTable {
  static std::optional<std::string> label(std::string_view digit);
};

// Characters p, p+1, ".", p+2..p+4, ".", p+5..p+6 of answer: 14.250.00 for 14.25 MHz.
// p is shown_frequency of the answer's layout: 6 for status and VFO answers, 10 for memory
// answers.
std::string FrequencyText(std::string_view answer, int p);
// FrequencyText of a memory answer.
std::string memory_frequency_text(std::string_view answer);

// The channel as two digits, "00" to "99".
std::string channel_text(int channel);

// memory_layout::payload of a memory answer: what "MW" sends back.
std::string memory_payload(std::string_view answer);

// Three horizontal lines (code page 437, 196): the label of an unknown mode on the memory
// screens.
inline const std::string no_mode_label = "\xC4\xC4\xC4";

}  // namespace tq27
