/*
 * Plays one seed through the real menu, sharing and link code against a simulated radio, clients
 * and keyboard, then holds what was recorded against the checker's rules. The world's clock stands
 * in for real time: whenever the program's event loop waits, the waiter runs the world forward by
 * that length, and the program goes on from there. Radio, clients and keys are drawn from one
 * generator in a fixed order. Once the program has ended, the clients and the line are brought up
 * to the same moment before their records are read.
 */
#include "seed_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "base/failure.h"
#include "console/console.h"
#include "link/radio_line.h"
#include "net/tcp_listener.h"
#include "radio_profile.h"
#include "sharing/radio_sharing.h"
#include "shell/main_menu.h"
#include "shell/run_state.h"
#include "sim_clients.h"
#include "draws.h"
#include "operator_script.h"
#include "sim_terminal.h"
#include "sim_world.h"
#include "simulated_line.h"

namespace tq27::simulation {
namespace {

// A read-out saves into the current folder (use_scratch_folder).
constexpr char memory_file_name_for_runs[] = "PVN440.MEM";
constexpr char memory_backup_name_for_runs[] = "PVN440.BAK";

// The process id keeps processes running side by side apart, the counter the runs within one
// process: in process 4242 the first run listens at tq27-simulation-4242-1-rigctld and
// tq27-simulation-4242-2-flrig.
std::string address_name(const char* protocol) {
  static int runs = 0;
  return "tq27-simulation-" + std::to_string(::getpid()) + "-" + std::to_string(++runs) + "-" +
         protocol;
}

// A memory file for the load, every channel other than the radio's own.
void write_file_to_load() {
  // Every channel's '0' line comes first, then the '1' lines of the split channels. Channel 95 has
  // 7,095,000 in the first part and 7,195,000 in the second, so a line read into the wrong place
  // shows.
  std::ofstream out(memory_file_name_for_runs, std::ios::binary);
  for (int channel = 0; channel < tq27sim::channel_count; ++channel) {
    out << "\"MR" << tq27sim::memory_payload('0', channel, 7'000'000 + channel * 1'000,
                                            static_cast<char>('1' + channel % 5))
        << "\"\r\n";
  }
  for (int channel = tq27sim::first_split_channel; channel < tq27sim::channel_count; ++channel) {
    out << "\"MR" << tq27sim::memory_payload('1', channel, 7'100'000 + channel * 1'000, '2')
        << "\"\r\n";
  }
}

// A file that cannot be opened gives nullopt, an empty one an empty string.
std::optional<std::string> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

SeedResult run_seed(const std::string& profile_name, std::uint64_t seed) {
  SeedResult result;
  result.seed = seed;
  result.profile = profile_name;
  std::mt19937_64 random(seed);
  World world;
  const TimePoint start = world.now();
  const RadioProfile profile = draw_profile(profile_name, random);
  // The line gets a number of its own to draw from, as each client does below, so how much they
  // draw during the run cannot shift the draws made here.
  SimulatedLine line(world, profile, random());

  // A read-out's file goes to the current folder: none from an earlier run may stand there.
  std::remove(memory_file_name_for_runs);
  std::remove(memory_backup_name_for_runs);

  ClientsShared shared;
  shared.addresses = {address_name("rigctld"), address_name("flrig")};
  shared.longest_burst = profile.longest_burst;
  shared.hamlib_opens = profile.hamlib_opens;
  TcpListener rigctld(listen_at(shared.addresses.rigctld), "rigctld");
  TcpListener flrig(listen_at(shared.addresses.flrig), "flrig");

  // The clients: two to eight, each of a protocol and a role.
  const TimePoint clients_stop = start + between(random, 4000, 12000);
  const History& history = shared.history;
  std::vector<std::unique_ptr<SimClient>> clients;
  std::ostringstream summary;
  summary << profile.text() << "; clients:";
  const int count = std::uniform_int_distribution<int>(2, 8)(random);
  for (int i = 0; i < count; ++i) {
    // The bounds 0 to 4 are tied to the values of Role: one added above 4 would never be drawn.
    const auto role = static_cast<Role>(std::uniform_int_distribution<int>(0, 4)(random));
    const Protocol protocol =
        std::uniform_int_distribution<int>(0, 2)(random) == 0 ? Protocol::flrig : Protocol::rigctld;
    // A client starts at 3000 ms at the latest and the earliest stop is 4000 ms, so each has at
    // least a second to work in.
    const TimePoint from = start + between(random, 0, 3000);
    clients.push_back(std::make_unique<SimClient>(protocol, role, from, clients_stop, random(),
                                                  shared));
    world.add(*clients.back());
    summary << " " << (protocol == Protocol::flrig ? "flrig " : "rigctld ") << role_name(role)
            << " from " << run_ms(from) << " ms;";
  }
  summary << " clients stop at " << run_ms(clients_stop) << " ms";

  std::vector<TypedKey> keys = operator_script(random, clients_stop);
  // Found by the key's name, which must stay the same as in operator_script; so must the names
  // asked of the terminal after the run.
  if (std::any_of(keys.begin(), keys.end(), [](const TypedKey& k) { return k.name == "Alt L"; })) {
    write_file_to_load();
  }
  EventLoop::Waiter waiter;
  waiter.now = [&world] { return world.now(); };
  waiter.wait = [&world](const std::vector<int>& fds,
                         std::optional<std::chrono::nanoseconds> length) {
    // A wait without a length gives the world no moment to run to. Thrown inside the menu, this
    // ends up among the seed's failures unless something catches it earlier.
    if (!length) throw std::logic_error("the program waited without end");
    return std::optional<std::vector<int>>(
        world.run_until(world.now() + std::chrono::duration_cast<Duration>(*length), fds));
  };
  EventLoop loop(std::move(waiter));
  SimTerminal terminal(world, loop, std::move(keys));
  Console console(terminal);
  RadioSharing sharing({{rigctld, SharedProtocol::rigctld}, {flrig, SharedProtocol::flrig}}, loop);
  LinkHooks hooks;
  hooks.before_pause = [&console] { console.catch_up(); };
  // The port's name is ignored: COM1 below, or any other, opens the simulated line.
  hooks.open_port = [&line](const std::string&, const LineSettings& settings) {
    return line.open_port(settings);
  };
  hooks.loop = &loop;
  std::optional<std::string> ended_by;
  TimePoint program_ended{};
  {
    RadioLine radio_line(hooks, &sharing);
    radio_line.choose_port("COM1");
    RunState run{console, radio_line, {}, {}, {}};
    // However the program ends, the run goes on to the checker, so a seed that ended in an
    // exception still reports the rules it broke before that.
    try {
      sharing.start(radio_line, console, RadioModel::ts440s);
      main_menu(run);
    } catch (const Failure& failure) {
      ended_by = std::string("the program ended with \"") + failure.what() + "\"";
    } catch (const Terminated&) {
      ended_by = "the program waited for a key that never came";
    } catch (const std::exception& error) {
      ended_by = std::string("the program ended with an exception: ") + error.what();
    }
    // Taken before the port is let go and the sharing stopped, so time spent on those does not
    // count as the program's.
    program_ended = world.now();
    radio_line.let_go();
    sharing.stop();
  }
  for (auto& client : clients) client->finish(world.now());
  line.run_to_now();

  // After a save or a load the file and the radio's memory are one.
  const bool file_is_memory = terminal.took("Alt S") || terminal.took("the load's Enter");
  // The input mostly holds references, into the line and the clients' shared history, so both must
  // outlive the check and the reports made from it.
  const CheckInput input{history, line.heard(), line.answers(), line.radio(), program_ended,
                         file_is_memory ? file_bytes(memory_file_name_for_runs) : std::nullopt};
  const CheckResult checked = check_history(input);
  if (ended_by) result.failures.push_back(*ended_by + "\n");
  for (const Violation& violation : checked.violations) {
    result.failures.push_back(violation_report(input, violation));
  }
  result.requests = history.size();
  result.answers_checked = checked.answers_checked;
  result.line_commands = line.heard().size();
  result.simulated_ms = run_ms(world.now());
  summary << "; keys: " << terminal.typed();
  result.summary = summary.str();
  return result;
}

// To be called before the first run_seed, which deletes PVN440.MEM and PVN440.BAK from whatever
// folder is current. Later calls do nothing.
void use_scratch_folder() {
  // mkdtemp writes the name it chose over the X's, so this must be a writable array; being static,
  // it is still there for the exit handler.
  static char folder[] = "/tmp/tq27-simulation-XXXXXX";
  static bool done = false;
  if (done) return;
  if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0) {
    throw std::runtime_error("no folder of its own for the simulation's read-outs");
  }
  done = true;
  std::atexit([] {
    // The names are relative, so the files go before the folder is left, and rmdir removes only an
    // empty folder.
    std::remove(memory_file_name_for_runs);
    std::remove(memory_backup_name_for_runs);
    if (::chdir("/") == 0) ::rmdir(folder);
  });
}

std::string failure_text(const SeedResult& result) {
  std::ostringstream out;
  out << "seed " << result.seed << " (profile " << result.profile << ") broke "
      << result.failures.size() << " rule(s); replay: tq27-simulate --profile " << result.profile
      << " --seed " << result.seed << "\n " << result.summary << "\n";
  // At most three failures are written out: of five, the last two appear only as "... and 2 more".
  for (std::size_t i = 0; i < result.failures.size() && i < 3; ++i) out << result.failures[i];
  if (result.failures.size() > 3) out << "... and " << result.failures.size() - 3 << " more\n";
  return out.str();
}

}  // namespace tq27::simulation
