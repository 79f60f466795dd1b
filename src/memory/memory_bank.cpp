#include "memory/memory_bank.h"

#include "link/messages.h"

namespace tq27 {

std::string memory_mode_label(std::string_view answer) {
  return ModeTable::label(character_at(answer, memory_layout::mode)).value_or(no_mode_label);
}

}  // namespace tq27
