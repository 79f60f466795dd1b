#pragma once
// The mode of each VFO as the line last saw or set it. The radio shows ("IF;") and sets
// ("MD n") only the mode of the VFO in use, so the other VFO's mode is known only from when it
// was in use: a whole status answer tells the mode of the VFO it shows, and "MD n" sent while
// the VFO in use is known sets that VFO's. A mode changed at the front panel on the VFO not
// shown is not seen until that VFO is shown again.

#include <optional>
#include <string_view>

#include "link/answer_timing.h"
#include "link/radio_access.h"
#include "link/status_layout.h"

namespace tq27 {

class KnownModes {
 public:
  // A command went out while `in_use` was the known function (nullopt: not known).
  void line_sent(std::string_view text, std::optional<RadioFunction> in_use);
  // An answer taken for `text`: a whole status answer tells the mode of its VFO.
  void answer_taken(std::string_view text, const RadioAnswer& answer);
  std::optional<char> mode_of(Vfo vfo) const { return modes_[index(vfo)]; }
  // A new opening, a line let go.
  void forget() { *this = KnownModes(); }

 private:
  static int index(Vfo vfo) { return vfo == Vfo::a ? 0 : 1; }
  std::optional<char> modes_[2];
};

}  // namespace tq27
