/*
 * Spoils an answer in one of three ways: control bytes planted at fixed positions, random
 * characters of the same length, or many copies in a row. The first two keep the answer's length.
 */
#include "answer_faults.h"

#include <string_view>

namespace tq27sim {
namespace {

// Puts `bytes` over the answer from position `from` (counting from 1), within its length.
void overwrite(std::string& answer, std::size_t from, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size() && from - 1 + i < answer.size(); ++i) {
    answer[from - 1 + i] = bytes[i];
  }
}

constexpr std::string_view clear_screen{"\x1b[2J", 4};
// The length is given because the NUL would otherwise end the view after its first byte.
constexpr std::string_view bell_nul_csi{"\x07\x00\x9b", 3};

}  // namespace

std::string with_control_bytes(std::string answer) {
  if (answer.rfind("IF", 0) == 0) {
    // Four bytes fill positions 6 to 9, so the next three can start at 10 without overlapping.
    overwrite(answer, 6, clear_screen);   // frequency digits
    overwrite(answer, 10, bell_nul_csi);
    overwrite(answer, 19, "\x1b");        // offset sign
    overwrite(answer, 21, "\x08\x7f");    // offset digits: backspace, DEL
  } else if (answer.rfind("MR", 0) == 0) {
    overwrite(answer, 10, clear_screen);  // frequency digits
    overwrite(answer, 14, bell_nul_csi);
    overwrite(answer, 18, "\x1b");        // mode digit
  }
  return answer;
}

std::string garbage_like(const std::string& answer, std::mt19937& random) {
  std::uniform_int_distribution<int> printable('!', '~');
  std::string garbage;
  while (garbage.size() < answer.size()) {
    const char c = static_cast<char>(printable(random));
    // A semicolon would cut the garbage short for a reader that splits there, so another character
    // is drawn instead.
    if (c == ';') continue;
    garbage += c;
  }
  if (garbage.size() >= 2 && garbage.compare(0, 2, answer, 0, 2) == 0) garbage[0] = '#';
  return garbage;
}

std::string flood_of(const std::string& answer) {
  std::string flood;
  // Copies of an empty answer would never reach the size, and the loop would not end.
  if (answer.empty()) return flood;
  while (flood.size() <= flood_size) flood += answer;
  return flood;
}

}  // namespace tq27sim
