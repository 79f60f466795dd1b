#pragma once
// Where each field stands in the radio's answer to a memory query ("MR" data digit, bank
// column, channel, ";"), for the read-out, the memory pages, the load and the status screen's
// memory field alike. Positions count from 1 at the "M":
//   MR0 050001425000020    ;   channel 05, 14.250 MHz, USB: the receive data

#include "link/answer_place.h"

namespace tq27::memory_layout {

inline constexpr AnswerPlace prefix{1, 2};  // "MR"
inline constexpr int data = 3;  // "0" a channel's receive data, "1" a split channel's transmit data
inline constexpr int bank_column = 4;  // a blank in the radio's answers
inline constexpr AnswerPlace channel{5, 6};
inline constexpr AnswerPlace hz{7, 17};  // eleven digits of hertz; all "0" for an empty channel
// The seven of them the screens show, 10 MHz to 10 Hz (FrequencyText starts here).
inline constexpr int shown_frequency = 10;
inline constexpr int mode = 18;  // "1" LSB to "6" FSK (ModeTable); "0" for an empty channel
// The radio's own: "0" and four blanks in every answer it sends.
inline constexpr AnswerPlace radio_own{19, 23};
inline constexpr int end = 24;  // the ";"
// What "MW" sends back to the radio: the answer from its data digit on.
inline constexpr AnswerPlace payload{data, end};

}  // namespace tq27::memory_layout
