#pragma once
// The run's line as a screen under test gets it: a fresh RadioLine on the fixture's port with
// the fixture's hooks as they stand when the screen is called.

#include <optional>
#include <string>

#include "link/radio_line.h"

namespace tq27::testing {

struct ScreenLine {
  LinkHooks hooks;
  std::string port_name = "COM1";
  std::optional<RadioLine> current;

  RadioLine& operator()() {
    current.emplace(hooks);
    current->choose_port(port_name);
    return *current;
  }
};

}  // namespace tq27::testing
