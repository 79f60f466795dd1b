#include "shared_run.h"

#include <thread>
#include <utility>

#include "log_times.h"

namespace tq27::bench {
namespace {

using namespace tq27::e2e;

SessionOptions options_in(const Simulator& sim, std::string workdir) {
  SessionOptions options;
  options.workdir = std::move(workdir);
  return program_options(sim, options);
}

}  // namespace

SharedRun::SharedRun(std::vector<std::string> sim_args, std::string workdir, bool with_flrig)
    : sim(std::move(sim_args)),
      port(free_local_port()),
      flrig_port(with_flrig ? free_local_port() : 0),
      session(program_command() + " --rigctld=127.0.0.1:" + std::to_string(port) +
                  (with_flrig ? " --flrig=127.0.0.1:" + std::to_string(flrig_port) : ""),
              options_in(sim, std::move(workdir))) {
  start_program_at_menu(session);
}

SharedRun::~SharedRun() {
  back_to_menu();
  session.key("M-x");
  session.wait_exit();
}

void SharedRun::status_display() {
  session.key("M-d");
  session.wait_for("Receiving", 10s);
  std::this_thread::sleep_for(2s);
}

void SharedRun::back_to_menu() {
  if (session.row(2).find("ALT") != std::string::npos) return;
  session.key("M-x");
  session.wait_for("ALT X to Exit to Dos");
}

double cycle_ms_since(const Simulator& sim, std::size_t from) {
  const auto queries = received_at(read_file(sim.log_path()).substr(from), "MR");
  if (queries.size() < 3) return 0;
  return (queries.back() - queries.front()) / static_cast<double>(queries.size() - 1) * 1000.0;
}

}  // namespace tq27::bench
