// tq27-sim: a simulated TS-440S (or R-5000) on a pseudo-terminal, for testing tq27.

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "memory_file.h"
#include "pty_pair.h"
#include "radio_model.h"
#include "sim_log.h"
#include "sim_loop.h"
#include "sim_options.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

int fail(const std::string& why) {
  std::fprintf(stderr, "tq27-sim: %s\n", why.c_str());
  return 1;
}

// The channels of --memory, if given; an empty text or why they could not be loaded.
std::string load_channels(const tq27sim::SimOptions& options, tq27sim::RadioModel& radio) {
  if (options.memory.empty()) return {};
  std::string text;
  std::string why = tq27sim::read_whole_file(options.memory, text);
  if (why.empty()) why = tq27sim::load_memory_file(text, radio);
  return why.empty() ? why : "cannot load " + options.memory + ": " + why;
}

std::string open_log(const tq27sim::SimOptions& options, tq27sim::SimLog& log) {
  if (options.log.empty()) return {};
  const std::string why = log.open(options.log);
  return why.empty() ? why : "cannot write " + options.log + ": " + why;
}

// The stop signals wait outside the loop and come in only while it sleeps, so none is missed.
// Returns the mask the loop sleeps with.
sigset_t catch_stop_signals() {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaddset(&stop_signals, signal);
    struct sigaction action {};
    action.sa_handler = request_stop;
    sigaction(signal, &action, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t wait_mask;
  sigprocmask(SIG_BLOCK, &stop_signals, &wait_mask);
  sigdelset(&wait_mask, SIGTERM);
  sigdelset(&wait_mask, SIGINT);
  sigdelset(&wait_mask, SIGHUP);
  return wait_mask;
}

// Makes the pty and the --link to it, and tells the slave's path on stdout.
std::string open_line(const tq27sim::SimOptions& options, tq27sim::PtyPair& pty) {
  if (std::string why = pty.open(); !why.empty()) return why;
  if (!options.link.empty()) {
    if (std::string why = tq27sim::make_link(options.link, pty.slave_path()); !why.empty()) {
      return why;
    }
  }
  std::printf("%s\n", pty.slave_path().c_str());
  std::fflush(stdout);
  return {};
}

std::string close_line(const tq27sim::SimOptions& options, tq27sim::PtyPair& pty,
                       const tq27sim::RadioModel& radio) {
  pty.close();
  if (!options.link.empty()) tq27sim::remove_link(options.link, pty.slave_path());
  if (options.dump.empty()) return {};
  const std::string why =
      tq27sim::write_file_replacing(options.dump, tq27sim::format_memory_file(radio));
  return why.empty() ? why : "cannot write " + options.dump + ": " + why;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tq27sim;
  const TimePoint start = Clock::now();

  const ParsedOptions parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::fputs("tq27-sim " TQ27_VERSION "\n", stdout);
    return 0;
  }
  if (!parsed.options) {
    std::fprintf(stderr, "tq27-sim: %s (see tq27-sim --help)\n", parsed.error.c_str());
    return 2;
  }
  const SimOptions& options = *parsed.options;

  RadioModel radio(options.model);
  if (const std::string why = load_channels(options, radio); !why.empty()) return fail(why);
  SimLog log(start);
  if (const std::string why = open_log(options, log); !why.empty()) return fail(why);
  const sigset_t wait_mask = catch_stop_signals();
  // Characters go out 2.29 ms apart: ask the kernel for wake-ups close to the time asked.
  prctl(PR_SET_TIMERSLACK, 1UL);
  PtyPair pty;
  if (const std::string why = open_line(options, pty); !why.empty()) return fail(why);

  SimLoop loop(options, radio, log, pty.master(), start);
  loop.run(stop_requested, wait_mask);

  if (const std::string why = close_line(options, pty, radio); !why.empty()) return fail(why);
  return 0;
}
