#pragma once
// Which of the answers taken after a command is that command's own. The radio answers in the
// order it was asked, each answer ending with ";", so an answer that came late, after its
// exchange gave up on it, comes in front of the next command's answer: the command's own is
// the last whole answer that begins with its letters.

#include <optional>
#include <string_view>

#include "link/answer_timing.h"

namespace tq27 {

// The last whole answer in `taken` that begins with the two letters of `command` ("IF;" for
// "IF;", "MR0005;" for "MR..."); nullopt when there is none.
std::optional<RadioAnswer> own_answer(std::string_view taken, std::string_view command);

// True when `taken` holds at least one whole answer (something ending with ";").
bool holds_whole_answer(std::string_view taken);

}  // namespace tq27
