#include "memory/memory_display.h"

#include "memory/memory_pages.h"
#include "memory/read_memory_bank.h"

namespace tq27 {

void memory_display(Console& console, RadioLine& line) {
  // Read afresh at every Alt M and released on return: the pages show this snapshot only.
  MemoryBank bank;
  read_memory_bank(console, line, bank);
  memory_pages(console, bank);
}

}  // namespace tq27
