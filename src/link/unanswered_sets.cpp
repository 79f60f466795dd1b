#include "link/unanswered_sets.h"

#include <algorithm>
#include <array>

#include "link/messages.h"

namespace tq27 {
namespace {

constexpr std::array<std::string_view, 4> bare_sets = {"TX;", "RX;", "UP;", "DN;"};
constexpr std::array<std::string_view, 6> one_digit_sets = {"MD", "FN", "SP", "RT", "XT", "LK"};

}  // namespace

bool radio_never_answers(std::string_view line) {
  if (line.size() < 3 || line.back() != ';') return false;
  const std::string_view letters = line.substr(0, 2);
  const std::string_view body = line.substr(2, line.size() - 3);
  if (std::find(bare_sets.begin(), bare_sets.end(), line) != bare_sets.end()) return true;
  if (letters == "FA" || letters == "FB") return body.size() == 11 && all_digits(body);
  if (std::find(one_digit_sets.begin(), one_digit_sets.end(), letters) != one_digit_sets.end()) {
    return body.size() == 1 && all_digits(body);
  }
  if (letters == "MC") {
    // The bank's digit may be a blank ("MC 05;").
    return body.size() == 3 && all_digits(body[0] == ' ' ? body.substr(1) : body);
  }
  return false;
}

}  // namespace tq27
