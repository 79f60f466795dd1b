#pragma once
#include "console/console.h"
#include "link/radio_line.h"

namespace tq27 {
// Alt L: reads PVN440.MEM whole and checks it (read_loadable_file) before the line is opened,
// then writes every channel into the radio: the whole file or nothing. A failure part-way
// passes out with how far the load got in its host detail.
void load_memories(Console& console, RadioLine& line);
}  // namespace tq27
