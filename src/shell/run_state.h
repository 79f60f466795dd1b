#pragma once
// What lives for the whole run in the shell: the console, the radio's line, and the texts of
// the identification and the greetings' and the menu's key waits.

#include <string>

#include "console/console.h"
#include "link/radio_line.h"

namespace tq27 {

struct RunState {
  Console& console;
  RadioLine& line;          // the port the operator chose, and the link the screens use
  std::string id_answer;    // everything waiting after "ID;"
  std::string model_digit;  // character 5 of id_answer, or empty
  std::string last_key;     // the key of the greetings' and the main menu's waits
  // "1" or "2" from --port, which answers the port question; nobody need be at the keyboard
  // then, and the waits that nobody may answer end by themselves. Empty: the question is asked.
  std::string given_port = {};

  bool unattended() const { return !given_port.empty(); }
};

}  // namespace tq27
