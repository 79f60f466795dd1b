#pragma once
// The operator's commands on the status screen: F1 frequency, F2 mode, F3 split, F4 VFO A /
// VFO B / memory, Alt X back to the menu. None waits for or reads an answer from the radio.

#include <string>
#include <string_view>

#include "console/console.h"
#include "link/radio_link.h"
#include "status/poll_cycle.h"
#include "status/status_state.h"

namespace tq27 {

// What the frequency band shows when an entry cannot be sent.
inline constexpr std::string_view frequency_refused_text =
    "Frequency out of range, nothing sent - press a key";
// ...and when the VFO text holds a ";", which would end the command early and put whatever
// follows on the line as a second command of its own.
inline constexpr std::string_view vfo_refused_text = "Not a VFO letter, nothing sent - press a key";

// Runs the command of the key against the status answer on the screen; any other key is
// ignored. Alt X says to leave (the display then lets its line go).
CycleEnd dispatch_key(std::string_view key, Console& console, RadioExchange& link, StatusState& state);

// F1: asks for a frequency in kHz and a VFO in rows 23-25 and sends the set-frequency command;
// an entry beyond the limits, or a VFO text with a ";", sends nothing and says so until a key
// is pressed.
void change_frequency(Console& console, RadioExchange& link);

// F2: the mode menu in rows 21-24; waits for a key, passing over 7, 8 and 9, and sends it as
// the mode digit.
void change_mode(Console& console, RadioExchange& link);

// F3: "SP1;" when the status answer shows split off, "SP0;" when on, else nothing.
void toggle_split(RadioExchange& link, std::string_view if_answer);

// F4: "FN1;" from VFO A, "FN2;" from VFO B, "FN0;" from memory, else nothing.
void select_vfo_memory(RadioExchange& link, std::string_view if_answer);

}  // namespace tq27
