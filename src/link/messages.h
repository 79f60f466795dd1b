#pragma once
// Every command the program sends and every answer field it reads. Positions in an answer
// count from 1 at the first letter of its two-letter prefix; a piece beyond the answer's end
// is shorter or empty, never an error.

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

namespace command {
inline constexpr std::string_view identification = "ID;";
inline constexpr std::string_view status_query = "IF;";
inline constexpr std::string_view vfo_a_query = "FA;";
inline constexpr std::string_view vfo_b_query = "FB;";
// Transmit and receive (a TS-440S; status_layout::transmitting tells which).
inline constexpr std::string_view transmit = "TX;";
inline constexpr std::string_view receive = "RX;";
// "MR00" + the status answer's channel + ";".
std::string status_memory_query(std::string_view if_answer);
// "MR00" + channel_text + ";" for channels 0-99.
std::string receive_memory_query(int channel);
// "MR10" + channel_text + ";" for channels 90-99.
std::string transmit_memory_query(int channel);
// "F" + vfo_text + "000" + hz_digits + ";", vfo_text as typed.
std::string set_frequency(std::string_view vfo_text, std::string_view hz_digits);
// "MD" + mode_key + ";".
std::string set_mode(std::string_view mode_key);
// "SP1;" split on, "SP0;" off.
std::string split(bool on);
// "SP1;" when the status answer shows split off ("0"), "SP0;" when on ("1"), else nothing.
std::optional<std::string> toggle_split(std::string_view if_answer);
// "FN0;" VFO A, "FN1;" VFO B, "FN2;" memory.
std::string select_function(RadioFunction function);
// The next function after the status answer's: "FN1;", "FN2;", "FN0;" from "0", "1", "2", else
// nothing.
std::optional<std::string> step_function(std::string_view if_answer);
// "MW" + memory_payload(field), ending at the payload's first ";" so that one field is never
// more than one command, and with a ";" added where it has none, so that it never runs into
// the next command either.
std::string memory_write(std::string_view field);
}  // namespace command

}  // namespace tq27
