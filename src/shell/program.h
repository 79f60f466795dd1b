#pragma once

#include <functional>
#include <optional>
#include <string>

#include "net/listen_address.h"

namespace tq27 {

// The whole run on the real terminal, serving the radio on `rigctld` (Hamlib's protocol) and
// `flrig` (flrig's) when set, both through one server; `given_port` ("1" or "2", or empty)
// answers the port question, for a run with nobody at the keyboard (RunState::given_port).
// Returns the exit status: 1 after the untrapped-error report and after the no-communications
// report, 130 after Ctrl+C's "*Break*" (as shells expect of an interrupt), 0 for Alt X. A
// server address that cannot be had is told on stderr with status 1 before the terminal is
// touched, and so is a `trace` (the line's trace: a file, or "-" for stderr) that cannot be
// opened; a server that other hosts can reach is warned of there.
int run_program(const std::optional<ListenAddress>& rigctld = std::nullopt,
                const std::optional<ListenAddress>& flrig = std::nullopt,
                const std::string& given_port = {},
                const std::optional<std::string>& trace = std::nullopt);

// What the operator is told once the terminal is restored: the program's screen is gone by
// then, and these stay in the terminal's scrollback.
struct Afterword {
  std::string report;       // the untrapped-error report's line
  std::string host_detail;  // the device path, the system's reason, a hint
  std::string note;         // why the radio was not found (a failed run too)
  bool broke_off = false;   // Ctrl+C at a line input ended the run ("*Break*")
};

inline constexpr int exit_after_report = 1;
inline constexpr int exit_after_break = 130;

// Runs `session` (which takes the terminal over and gives it back before it returns or
// throws), then tells the operator what it left to say; the exit status, as run_program's. A
// terminal that cannot be used (nothing was drawn) and an unexpected failure (out of memory,
// say) are told apart on stderr, each with status 1.
int run_session(const std::function<Afterword()>& session);

}  // namespace tq27
