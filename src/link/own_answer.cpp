#include "link/own_answer.h"

namespace tq27 {

std::optional<RadioAnswer> own_answer(std::string_view taken, std::string_view command) {
  if (command.size() < 2) return std::nullopt;
  const std::string_view letters = command.substr(0, 2);
  std::optional<RadioAnswer> own;
  std::size_t begin = 0;
  for (std::size_t end = taken.find(';'); end != std::string_view::npos;
       end = taken.find(';', begin)) {
    const std::string_view piece = taken.substr(begin, end + 1 - begin);
    if (piece.substr(0, 2) == letters) own = RadioAnswer(piece);
    begin = end + 1;
  }
  return own;
}

bool holds_whole_answer(std::string_view taken) {
  return taken.find(';') != std::string_view::npos;
}

}  // namespace tq27
