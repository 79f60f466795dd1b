#include "shell/program.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/after_screen.h"
#include "console/curses_terminal.h"
#include "base/event_loop.h"
#include "base/failure.h"
#include "console/report.h"
#include "console/signals.h"
#include "link/line_trace.h"
#include "net/tcp_listener.h"
#include "shell/main_menu.h"
#include "sharing/radio_sharing.h"
#include "shell/start_up.h"

namespace tq27 {
namespace {

// The run itself: the port question, the identification, a greeting and the menu, or the
// report that the radio does not answer.
void run_steps(RunState& run, Afterword& afterword, RadioSharing* sharing) {
  ask_port(run);
  const RadioModel model = identify_radio(run);
  if (model == RadioModel::not_recognised) {
    if (sharing != nullptr) sharing->refuse(run.console);
    afterword.note = no_communications_detail(run);
    report_no_communications(run);
    return;
  }
  if (sharing != nullptr) sharing->start(run.line, run.console, model);
  greet_radio(run, model);
  main_menu(run);
}

// Runs the steps on the terminal and returns what to say after it; with listeners, serves
// the radio to network clients too.
Afterword run_on_terminal(const std::vector<SharedListener>& listeners,
                          const std::string& given_port, LineTrace* trace) {
  // The one wait, the keyboard's, the link's and the sharing's; made before the terminal and
  // the line and so gone after them: the line's last pauses still serve.
  EventLoop loop;
  CursesTerminal terminal(&loop);
  install_signal_handlers(&CursesTerminal::restore_after_crash);
  Console console(terminal);
  LinkHooks hooks;
  hooks.before_pause = [&console] { console.catch_up(); };
  hooks.trace = trace;
  hooks.loop = &loop;
  std::unique_ptr<RadioSharing> sharing;
  if (!listeners.empty()) sharing = std::make_unique<RadioSharing>(listeners, loop);
  RadioLine line(std::move(hooks), sharing.get());
  RunState run{console, line, {}, {}, {}, given_port};
  // With nobody at the keyboard, the closing prompt ends by itself, so that a service manager
  // sees the failure and can start the program again.
  std::optional<std::chrono::milliseconds> give_up_after;
  if (run.unattended()) give_up_after = unattended_report;
  // Every way out lets the line go first (a keyed transmitter back to receive), before the
  // report is written and while the terminal is still ours; then the clients are turned away.
  const auto let_go = [&] {
    const TraceCause closing(trace, "closing");
    line.let_go();
    if (sharing) sharing->stop();
  };
  Afterword afterword;
  try {
    run_steps(run, afterword, sharing.get());
    let_go();
    console.catch_up();
  } catch (const Failure& failure) {
    let_go();
    // The link and any file have been closed by the unwinding that brought us here.
    afterword.report = failure.report_line();
    afterword.host_detail = failure.host_detail();
    try {
      write_report(console, failure);
      closing_prompt(console, closing_prompt_pause, give_up_after);
    } catch (const Terminated&) {
    }
  } catch (const BreakRequest&) {
    let_go();
    afterword.broke_off = true;
    try {
      closing_prompt(console, closing_prompt_pause, give_up_after);
    } catch (const Terminated&) {
    }
  } catch (const Terminated&) {
    // A signal from outside, or the terminal gone: restore it and end at once.
    let_go();
  }
  return afterword;
}

}  // namespace

int run_session(const std::function<Afterword()>& session) {
  Afterword afterword;
  try {
    afterword = session();  // the terminal is restored when this returns
  } catch (const TerminalUnavailable& error) {
    // Nothing was started or drawn.
    std::fprintf(stderr, "tq27: %s\n", printable_text(error.what()).c_str());
    return 1;
  } catch (const std::exception& error) {
    // A fault of the program or the host, not one that the report covers.
    std::fprintf(stderr, "tq27: unexpected failure, the program has ended: %s\n",
                 printable_text(error.what()).c_str());
    return 1;
  }
  if (!afterword.report.empty()) repeat_report(afterword.report, afterword.host_detail);
  if (!afterword.note.empty()) tell_operator(afterword.note);
  // A failure reported is no success to a shell, a script or a service manager.
  if (!afterword.report.empty() || !afterword.note.empty()) return exit_after_report;
  return afterword.broke_off ? exit_after_break : 0;
}

int run_program(const std::optional<ListenAddress>& rigctld,
                const std::optional<ListenAddress>& flrig, const std::string& given_port,
                const std::optional<std::string>& trace_path) {
  // A file-size limit makes a save fail with "Disk full" rather than end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::unique_ptr<LineTrace> trace;
  // A trace that stops is told at once where standard error is not the screens' terminal (the
  // journal), else once the terminal is restored; never when the trace was standard error
  // itself, which failed.
  const bool on_stderr = trace_path && *trace_path == "-";
  const bool tell_trace_stop_later = ::isatty(STDERR_FILENO) != 0;
  if (trace_path) {
    try {
      trace = LineTrace::open(*trace_path);
    } catch (const TraceUnavailable& error) {
      std::fprintf(stderr, "tq27: --trace: %s\n", error.what());
      return 1;
    }
    if (!tell_trace_stop_later && !on_stderr) {
      trace->on_stop = [](const std::string& why) {
        std::fprintf(stderr, "tq27: %s\n", why.c_str());
      };
    }
  }
  struct Wanted {
    const std::optional<ListenAddress>& address;
    SharedProtocol protocol;
    const char* option;
    const char* usual_holder;  // the program that serves this protocol's port otherwise
  };
  std::vector<std::unique_ptr<TcpListener>> opened;
  std::vector<SharedListener> listeners;
  for (const Wanted& wanted : {Wanted{rigctld, SharedProtocol::rigctld, "--rigctld", "rigctld"},
                               Wanted{flrig, SharedProtocol::flrig, "--flrig", "flrig"}}) {
    if (!wanted.address) continue;
    // Before the terminal is taken over: a port in use is told plainly, nothing drawn.
    try {
      opened.push_back(std::make_unique<TcpListener>(*wanted.address, wanted.usual_holder));
    } catch (const NetError& error) {
      std::fprintf(stderr, "tq27: %s: %s\n", wanted.option, printable_text(error.what()).c_str());
      return 1;
    }
    if (!opened.back()->loopback_only()) {
      std::fprintf(stderr,
                   "tq27: %s: warning: listening on %s, beyond this computer: any host that "
                   "reaches this port can key the transmitter\n",
                   wanted.option, printable_text(opened.back()->name()).c_str());
    }
    listeners.push_back(SharedListener{*opened.back(), wanted.protocol});
  }
  const int status =
      run_session([&] { return run_on_terminal(listeners, given_port, trace.get()); });
  if (trace && tell_trace_stop_later && !trace->stopped().empty()) {
    std::fprintf(stderr, "tq27: %s\n", trace->stopped().c_str());
  }
  return status;
}

}  // namespace tq27
