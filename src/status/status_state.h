#pragma once
// What one run of the status display keeps across its poll cycles and commands. Everything
// starts empty at each Alt D.

#include <string>

#include "link/radio_link.h"

namespace tq27 {

struct StatusState {
  // The answers last taken, each stored before its prefix check.
  RadioAnswer if_answer;
  RadioAnswer fa_answer;
  RadioAnswer fb_answer;
  RadioAnswer mr_answer;
  // The labels last found in their tables; an unknown digit keeps them as they are.
  std::string mode_label;
  std::string function_label;
  // The status answer of the last complete cycle, the one on the screen: F3 and F4 act on it,
  // also when a later cycle was abandoned on a garbled or missing answer.
  RadioAnswer drawn_if_answer;
};

}  // namespace tq27
