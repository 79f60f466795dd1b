#pragma once
// The command lines the radio takes without a word back: the sets. Such a line may go out
// while the answer to an earlier query is still in the receive buffer, since nothing of its own
// joins it there.

#include <string_view>

namespace tq27 {

// True for a set the TS-440S (and the R-5000) never answers: "FA"/"FB" with 11 digits, "MD n",
// "FN n", "SP n", "RT n", "XT n", "LK n", "MC nn" (a blank or digit before the channel), "TX",
// "RX", "UP", "DN", each ending with ";". Queries, the memory write (the load's own, with its
// longer pause) and anything the program does not send are false.
bool radio_never_answers(std::string_view line);

}  // namespace tq27
