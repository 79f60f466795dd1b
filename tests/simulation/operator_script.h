#pragma once
// The operator's screen changes in one run, drawn from the seed: a while at the main menu, up
// to three visits (the status display and back; a read-out, perhaps saved with Alt S; a load
// and its "Press Any Key to Continue", always the first), and Alt X at the menu once the
// clients are done.

#include <random>
#include <vector>

#include "sim_terminal.h"
#include "sim_world.h"

namespace tq27::simulation {

std::vector<TypedKey> operator_script(std::mt19937_64& random, TimePoint clients_stop);

}  // namespace tq27::simulation
