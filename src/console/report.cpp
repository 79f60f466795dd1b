#include "console/report.h"

#include <thread>

namespace tq27 {

void write_report(Console& console, const Failure& failure) {
  console.print_line();
  console.print_line(failure.report_line());
}

void closing_prompt(Console& console, std::chrono::milliseconds pause,
                    std::optional<std::chrono::milliseconds> give_up_after) {
  if (console.output_redirected()) return;
  console.print_line();
  console.print("Hit any key to return to system");
  console.catch_up();
  // The pause lets keys typed in the moment of the failure arrive, so they are dropped
  // rather than taken as the answer.
  std::this_thread::sleep_for(pause);
  console.discard_keys();
  if (give_up_after) {
    console.wait_key_for(*give_up_after);
  } else {
    console.wait_key();
  }
  console.print_line();
  console.catch_up();
}

}  // namespace tq27
