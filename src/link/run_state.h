#pragma once
// What lives for the whole run and travels to every screen by reference.

#include <string>

#include "console/console.h"
#include "link/radio_link.h"

namespace tq27 {

struct RunState {
  Console& console;
  std::string port_name;    // "COM1" or "COM2", set once by the port question
  std::string id_answer;    // everything waiting after "ID;"
  std::string model_digit;  // character 5 of id_answer, or empty
  std::string last_key;     // the key of the greetings' and the main menu's waits
  LinkHooks link_hooks;     // how a screen opens its link
};

}  // namespace tq27
