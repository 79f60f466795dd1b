#include "shell/main_menu.h"

#include "console/keys.h"
#include "memory/load_memories.h"
#include "memory/memory_display.h"
#include "status/status_display.h"

namespace tq27 {
namespace {

void draw_main_menu(Console& console) {
  console.clear();
  console.locate(2, 20);
  console.print_line("Kenwood TS-440S Vantrell");
  console.locate(6, 28);
  console.print_line("ALT D for Display");
  console.locate(8, 28);
  console.print_line("ALT M for Memory Display");
  console.locate(10, 28);
  console.print_line("ALT L to Load Memories into Radio");
  console.locate(23, 28);
  // "Dos" as the menu has always said, though it returns to the shell.
  console.print_line("ALT X to Exit to Dos");
}

}  // namespace

void main_menu(RunState& run) {
  while (true) {
    draw_main_menu(run.console);
    // Unknown keys are consumed without drawing the menu again.
    while (true) {
      run.last_key = run.console.wait_key();
      if (run.last_key == keys::alt_x) {
        run.console.clear();
        return;
      }
      if (run.last_key == keys::alt_d) {
        status_display(run.console, run.line);
        break;
      }
      if (run.last_key == keys::alt_m) {
        memory_display(run.console, run.line);
        break;
      }
      if (run.last_key == keys::alt_l) {
        load_memories(run.console, run.line);
        break;
      }
    }
  }
}

}  // namespace tq27
