#pragma once
// One poll cycle of the status display: four exchanges with the radio, every field of the box
// drawn in place, one look at the keyboard.

#include "console/console.h"
#include "link/radio_link.h"
#include "status/status_state.h"

namespace tq27 {

enum class CycleEnd { next_cycle, leave };

// "IF;", "FA;", "FB;" and the memory query of the status answer's channel, each answer stored
// in state and checked for its prefix. A late answer is waited for (RadioLink::take_answer);
// an empty one leaves its query unanswered (RadioLink::note_unanswered).
// False at the first answer that fails its check: nothing more is sent, and the line is
// drained so that the rest of a late answer does not meet the next cycle's "IF;".
bool query_radio(RadioExchange& link, StatusState& state);

// Writes the thirteen fields of the box from the stored answers, each in place with a line end
// that erases nothing; updates the two labels as their tables allow.
void render_status(Console& console, StatusState& state);

// Queries, renders when every answer passed, then polls the keyboard once without waiting and
// hands a key to the operator commands. The key poll also follows an abandoned cycle, so the
// operator can leave while the radio is silent.
CycleEnd poll_cycle(Console& console, RadioExchange& link, StatusState& state);

}  // namespace tq27
