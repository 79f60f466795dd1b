#include "link/own_answer.h"

namespace tq27 {

bool answers_command(std::string_view piece, std::string_view command) {
  if (command.size() < 2 || piece.substr(0, 2) != command.substr(0, 2)) return false;
  // "MR" n x rr ";" is answered "MR" n " " rr ...
  if (command.starts_with("MR") && command.size() == 7) {
    return piece.size() > 6 && piece[2] == command[2] && piece.substr(4, 2) == command.substr(4, 2);
  }
  return true;
}

std::optional<RadioAnswer> own_answer(std::string_view taken, std::string_view command) {
  std::optional<RadioAnswer> own;
  std::size_t begin = 0;
  for (std::size_t end = taken.find(';'); end != std::string_view::npos;
       end = taken.find(';', begin)) {
    const std::string_view piece = taken.substr(begin, end + 1 - begin);
    if (answers_command(piece, command)) own = RadioAnswer(piece);
    begin = end + 1;
  }
  return own;
}

bool holds_whole_answer(std::string_view taken) {
  return taken.find(';') != std::string_view::npos;
}

}  // namespace tq27
