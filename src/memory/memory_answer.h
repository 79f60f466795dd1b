#pragma once
// The whole memory answer: what the radio sends back to "MR" bank "0" channel ";" when nothing
// cut it, ran into it or came before it. The read-out asks again until it has one, a load
// writes only a file whose every entry is one (or empty), and tq27-mem checks files by it.

#include <string>
#include <string_view>

namespace tq27 {

// Why answer is not the whole answer for bank ('0' the receive data, '1' the transmit data of
// a split channel) and channel, in the operator's words and printable ASCII (only digits of
// the answer are quoted); empty when it is one. A whole answer has 24 characters: "MR", the
// bank digit, the channel at 5-6, eleven digits of frequency and the mode digit at 7-18, and
// its one ";" at the end. Position 4 (the bank column, a blank) and 19-23 (the radio's own)
// are not looked at.
std::string memory_answer_fault(std::string_view answer, char bank, int channel);

bool is_memory_answer_for(std::string_view answer, char bank, int channel);

}  // namespace tq27
