/*
 * Collects bytes one at a time and hands over the gathered text at each semicolon, even when it is
 * empty.
 */
#include "command_splitter.h"

namespace tq27sim {

bool CommandSplitter::feed(char byte, Command& out) {
  if (byte == '\r') return false;
  if (byte == ';') {
    out.text = std::move(pending_);
    out.overlong = overlong_;
    pending_.clear();
    overlong_ = false;
    return true;
  }
  if (overlong_) return false;
  // The 65th byte discards the whole text, and later ones are skipped until the semicolon.
  if (pending_.size() >= max_command) {
    overlong_ = true;
    pending_.clear();
    return false;
  }
  pending_ += byte;
  return false;
}

}  // namespace tq27sim
