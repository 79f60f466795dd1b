// Renders arbitrary radio answers onto the status screen, cycle after cycle: nothing may crash,
// and nothing may be written outside the fields of the box.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "status/poll_cycle.h"
#include "status/status_screen.h"

namespace {

class NullTerminal : public tq27::Terminal {
 public:
  void show(const tq27::ScreenModel&, bool) override {}
  std::string read_input(int) override { return {}; }
  bool output_redirected() const override { return true; }
};

struct Cell {
  int row;
  int column;
  int width;
};
constexpr Cell field_map[] = {
    {7, 28, 3},  {7, 32, 3},  {7, 38, 5},  {9, 7, 9},   {9, 20, 3},  {9, 28, 6},  {9, 40, 2},
    {9, 48, 13}, {14, 7, 6},  {14, 17, 2}, {14, 24, 9}, {14, 38, 9}, {14, 52, 14},
};

bool in_field(int row, int column) {
  for (const Cell& cell : field_map) {
    if (cell.row == row && column >= cell.column && column < cell.column + cell.width) return true;
  }
  return false;
}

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
      if (!in_field(r, c) && console.screen().cell(r, c) != frame.cell(r, c)) std::abort();
    }
  }
  if (console.screen().band_top() != frame.band_top() ||
      console.screen().band_bottom() != frame.band_bottom()) {
    std::abort();
  }
  return 0;
}
