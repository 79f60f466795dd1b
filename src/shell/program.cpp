#include "shell/program.h"

#include <csignal>
#include <cstdio>
#include <exception>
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

// Runs the steps on the terminal; returns the host's detail of a failure, for stderr once the
// terminal is restored.
std::string run_on_terminal() {
  CursesTerminal terminal;
  install_signal_handlers(&CursesTerminal::restore_after_crash);
  Console console(terminal);
  RunState run{console, {}, {}, {}, {}, {}};
  run.link_hooks.before_pause = [&console] { console.catch_up(); };
  try {
    run_steps(run);
    console.catch_up();
  } catch (const Failure& failure) {
    // The link and any file have been closed by the unwinding that brought us here.
    try {
      write_report(console, failure);
      closing_prompt(console);
    } catch (const Terminated&) {
    }
    return failure.host_detail();
  } catch (const BreakRequest&) {
    try {
      closing_prompt(console);
    } catch (const Terminated&) {
    }
  } catch (const Terminated&) {
    // A signal from outside, or the terminal gone: restore it and end at once.
  }
  return {};
}

}  // namespace

int run_program() {
  // A file-size limit makes a save fail with "Disk full" rather than end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string host_detail;
  try {
    host_detail = run_on_terminal();  // the terminal is restored when this returns
  } catch (const std::exception& error) {
    // No terminal to run on (not a tty, an unknown TERM): nothing was started.
    std::fprintf(stderr, "tq27: %s\n", error.what());
    return 1;
  }
  if (!host_detail.empty()) std::fprintf(stderr, "tq27: %s\n", host_detail.c_str());
  return 0;
}

}  // namespace tq27
