#include "shell/program.h"

#include <cstdio>
#include <memory>
#include <string>

#include "console/curses_terminal.h"
#include "console/failure.h"
#include "console/report.h"
#include "console/signals.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"

namespace tq27 {
namespace {

// The run itself: the port question, the identification, a greeting and the menu, or the
// report that the radio does not answer.
void run_steps(RunState& run) {
  ask_port(run);
  const RadioModel model = identify_radio(run);
  if (model == RadioModel::not_recognised) {
    report_no_communications(run);
    return;
  }
  greet_radio(run, model);
  main_menu(run);
}

}  // namespace

int run_program() {
  std::string host_detail;
  {
    auto terminal = std::make_unique<CursesTerminal>();
    install_signal_handlers(&CursesTerminal::restore_after_crash);
    Console console(*terminal);
    RunState run{console, {}, {}, {}, {}, {}};
    run.link_hooks.before_pause = [&console] { console.catch_up(); };
    try {
      run_steps(run);
      console.catch_up();
    } catch (const Failure& failure) {
      // The link and any file have been closed by the unwinding that brought us here.
      host_detail = failure.host_detail();
      try {
        write_report(console, failure);
        closing_prompt(console);
      } catch (const Terminated&) {
      }
    } catch (const BreakRequest&) {
      try {
        closing_prompt(console);
      } catch (const Terminated&) {
      }
    } catch (const Terminated&) {
      // A signal from outside, or the terminal gone: restore it and end at once.
    }
  }  // the terminal is restored here
  if (!host_detail.empty()) std::fprintf(stderr, "tq27: %s\n", host_detail.c_str());
  return 0;
}

}  // namespace tq27
