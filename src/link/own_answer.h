#pragma once
// Which of the answers taken after a command is that command's own. The radio answers in the
// order it was asked, each answer ending with ";", so an answer that came late, after its
// exchange gave up on it, comes in front of the next command's answer: the command's own is
// the last whole answer that begins with its letters.

#include <optional>
#include <string_view>

#include "link/answer_timing.h"

namespace tq27 {

// True when the whole answer `piece` is one `command` is answered with: it begins with the
// command's two letters, and a memory answer tells the command's channel ("MR0 05..." for
// "MR0005;"), so a late one never stands for another channel.
bool answers_command(std::string_view piece, std::string_view command);

// The last whole answer in `taken` that answers `command`; nullopt when there is none.
std::optional<RadioAnswer> own_answer(std::string_view taken, std::string_view command);

// True when `taken` holds at least one whole answer (something ending with ";").
bool holds_whole_answer(std::string_view taken);

}  // namespace tq27
