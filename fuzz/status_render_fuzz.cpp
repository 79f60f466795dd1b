// Renders arbitrary radio answers onto the status screen, cycle after cycle: nothing may crash,
// and nothing may be written outside the fields of the box (status_fields).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "status/poll_cycle.h"
#include "status/status_fields.h"
#include "status/status_screen.h"

namespace {

class NullTerminal : public tq27::Terminal {
 public:
  void show(const tq27::ScreenModel&, bool) override {}
  std::string read_input(int) override { return {}; }
  bool output_redirected() const override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  NullTerminal terminal;
  tq27::Console console(terminal);
  tq27::draw_status_screen(console);
  const tq27::ScreenModel frame = console.screen();
  tq27::StatusState state;
  while (input.remaining_bytes() > 0) {
    state.if_answer = input.ConsumeRandomLengthString(600);
    state.fa_answer = input.ConsumeRandomLengthString(600);
    state.fb_answer = input.ConsumeRandomLengthString(600);
    state.mr_answer = input.ConsumeRandomLengthString(600);
    tq27::render_status(console, state);
    if (state.mode_label.size() > 3 || state.function_label.size() > 6) std::abort();
  }
  for (int r = 1; r <= tq27::screen_rows; ++r) {
    for (int c = 1; c <= tq27::screen_columns; ++c) {
      if (!tq27::in_status_field(r, c) && console.screen().cell(r, c) != frame.cell(r, c)) std::abort();
    }
  }
  if (console.screen().band_top() != frame.band_top() ||
      console.screen().band_bottom() != frame.band_bottom()) {
    std::abort();
  }
  return 0;
}
