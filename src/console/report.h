#pragma once
// The untrapped-error report and the closing prompt that follows it (also after a break at a
// line input).

#include <chrono>
#include <optional>

#include "console/console.h"
#include "base/failure.h"

namespace tq27 {

// From the cursor, nothing cleared: a line end, the failure's report line, a line end.
void write_report(Console& console, const Failure& failure);

// Unless the output is redirected: a line end, "Hit any key to return to system", a short
// pause, the waiting keys dropped, a wait for one more key (not shown), a line end. With
// `give_up_after` (nobody may be at the keyboard) the wait ends by itself then.
inline constexpr std::chrono::milliseconds closing_prompt_pause{300};
void closing_prompt(Console& console, std::chrono::milliseconds pause = closing_prompt_pause,
                    std::optional<std::chrono::milliseconds> give_up_after = std::nullopt);

}  // namespace tq27
