#pragma once
// The start of a run: which port, which radio, and the greeting or the report that there is
// no communication.

#include <chrono>
#include <string>

#include "link/radio_model.h"
#include "shell/run_state.h"

namespace tq27 {

// Asks "Which Com Port  1 or 2 " until the answer is exactly 1 or 2; chooses the line's port.
// With a port given on the command line, the question shows with that answer, as if typed.
void ask_port(RunState& run);
// Opens the link, sends "ID;", takes the answer after 100 counts (waiting on for a late one,
// RadioLink::take_answer), closes the link; fills
// run.id_answer and run.model_digit.
RadioModel identify_radio(RunState& run);
// Decides from an identification answer, in this order: empty, "4", "5", anything else.
RadioModel model_of(std::string_view id_answer);

// The greeting of a recognised radio, then a key; unattended, the greeting goes on by itself
// after unattended_greeting (a key still goes on at once).
void greet_radio(RunState& run, RadioModel model);
// "No communications ..." below the port question, a key, a cleared screen; unattended, the
// key wait ends by itself after unattended_report.
void report_no_communications(RunState& run);

inline constexpr std::chrono::milliseconds unattended_greeting{2000};
inline constexpr std::chrono::milliseconds unattended_report{5000};
// The key wait of a screen that nobody may be at: without limit when someone answered the port
// question, else for at most `limit`.
std::string attended_key(RunState& run, std::chrono::milliseconds limit);
// For stderr once the terminal is restored, to find the fault: the device and line settings
// the identification used and what came back (nothing, bytes that are no identification
// answer, or the answer of a radio that is not recognised), escaped.
std::string no_communications_detail(const RunState& run);

}  // namespace tq27
