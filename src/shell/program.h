#pragma once

#include <functional>
#include <string>

namespace tq27 {

// The whole run on the real terminal; returns the exit status (0 for every end).
int run_program();

// What the operator is told once the terminal is restored: the program's screen is gone by
// then, and these stay in the terminal's scrollback.
struct Afterword {
  std::string report;       // the untrapped-error report's line
  std::string host_detail;  // the device path, the system's reason, a hint
  std::string note;         // why the radio was not found
};

// Runs `session` (which takes the terminal over and gives it back before it returns or
// throws), then tells the operator what it left to say; the exit status. A terminal that
// cannot be used (nothing was drawn) and an unexpected failure (out of memory, say) are told
// apart on stderr, each with status 1.
int run_session(const std::function<Afterword()>& session);

}  // namespace tq27
