#pragma once
// Where each field stands in the radio's answer to "IF;", the one table the status screen, the
// network protocol's status reading and the commands built from a status answer all read.
// Positions count from 1 at the "I", as the radio's documentation counts them; 14-18, 26, 32
// and 34-37 are not read.

#include "link/answer_place.h"

namespace tq27 {

// The function the status answer shows at position 31: "0", "1", "2".
enum class RadioFunction { vfo_a, vfo_b, memory };

namespace status_layout {

inline constexpr AnswerPlace prefix{1, 2};  // "IF"
// Eleven digits of hertz: what the radio shows, the transmit frequency while transmitting.
inline constexpr AnswerPlace hz{3, 13};
// The seven of them the screens show, 10 MHz to 10 Hz (FrequencyText starts here).
inline constexpr int shown_frequency = 6;
inline constexpr int offset_sign = 19;  // "+" or "-"
// The RIT/XIT offset's four digits of hertz; the screen shows the first three, as kHz.
inline constexpr AnswerPlace offset_hz{20, 23};
inline constexpr int rit = 24;  // "0" off, "1" on; so are xit, transmitting and split
inline constexpr int xit = 25;
inline constexpr AnswerPlace channel{27, 28};  // the memory channel, "00" to "99"
inline constexpr int transmitting = 29;
inline constexpr int mode = 30;      // "1" LSB to "6" FSK (ModeTable)
inline constexpr int function = 31;  // RadioFunction's digit (FunctionTable)
inline constexpr int split = 33;
// The ";" of a TS-440S's answer, and of an R-5000's, which leaves out the four blanks before it.
inline constexpr int end = 38;
inline constexpr int receiver_end = 34;

}  // namespace status_layout

// The answers to "FA;" and "FB;": the prefix, a frequency as the status answer's, the ";".
namespace vfo_layout {

inline constexpr AnswerPlace prefix = status_layout::prefix;  // "FA" or "FB"
inline constexpr AnswerPlace hz = status_layout::hz;
inline constexpr int shown_frequency = status_layout::shown_frequency;
inline constexpr int end = 14;

}  // namespace vfo_layout
}  // namespace tq27
