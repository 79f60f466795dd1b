#pragma once
// A field of one of the radio's answers, by its positions.

namespace tq27 {

// Characters first..last of an answer, counted from 1 at the first letter of its two-letter
// prefix, as the radio's documentation counts them.
struct AnswerPlace {
  int first;
  int last;
};

}  // namespace tq27
