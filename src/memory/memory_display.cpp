#include "memory/memory_display.h"

#include "memory/memory_bank.h"
#include "memory/memory_pages.h"

namespace tq27 {

void memory_display(RunState& run) {
  // Read afresh at every Alt M and released on return: the pages show this snapshot only.
  MemoryBank bank;
  read_memory_bank(run, bank);
  memory_pages(run.console, bank);
}

}  // namespace tq27
