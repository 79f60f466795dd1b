#include "soak_table.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "process_memory.h"
#include "request_figures.h"
#include "rigctl_client.h"
#include "shared_run.h"

namespace tq27::bench {
namespace {

using namespace tq27::e2e;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string two_digits(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

// A memory file of 110 channels (0-99, and 90-99 transmitting split), receiving in the band
// of `rx_mhz` and transmitting split in that of `tx_mhz`, all in mode `mode`.
std::string memory_file(int rx_mhz, int tx_mhz, char mode) {
  std::string file;
  for (int c = 0; c < 100; ++c) {
    file += "\"MR0 " + two_digits(c) + "000" + two_digits(rx_mhz) + two_digits(c) + "0000" +
            mode + "0    ;\"\r\n";
  }
  for (int c = 90; c < 100; ++c) {
    file += "\"MR1 " + two_digits(c) + "000" + two_digits(tx_mhz) + two_digits(c) + "0000" +
            mode + "0    ;\"\r\n";
  }
  return file;
}

// Whether an answer is the one its request has: a value of the request's shape, RPRT 0 to a
// set, or an error to anything. Anything else is an answer out of step.
bool in_step(const std::string& request, const std::string& text) {
  static const std::regex error("RPRT -[0-9]+\n");
  if (std::regex_match(text, error)) return true;
  const bool is_set = request[0] >= 'A' && request[0] <= 'Z';
  if (is_set) return text == "RPRT 0\n";
  static const std::vector<std::pair<std::string, std::regex>> shapes = {
      {"f", std::regex("[0-9]+\n")},
      {"m", std::regex("[A-Z]+\n[0-9]+\n")},
      {"v", std::regex("(VFOA|VFOB|MEM)\n")},
      {"s", std::regex("[01]\n(VFOA|VFOB|MEM)\n")},
      {"t", std::regex("[0-3]\n")},
  };
  for (const auto& [get, shape] : shapes) {
    if (request == get) return std::regex_match(text, shape);
  }
  return false;
}

// What every client counted; shared by the clients' threads.
struct Counts {
  std::mutex mutex;
  long requests = 0;
  long out_of_step = 0;
  long unanswered = 0;  // no whole answer within 5 s, or the connection failed
  long timed_out = 0;   // RPRT -5
  long connections = 0;
  // The setters' frequencies with their answers.
  std::vector<std::pair<long long, std::string>> sets;
  // The first few requests answered out of step or not at all, with what came.
  std::vector<std::string> samples;

  // why: the client's word on a missing answer.
  void note(const std::string& request, const std::optional<RigctlAnswer>& answer,
            const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex);
    ++requests;
    if (!answer) {
      ++unanswered;
      if (samples.size() < 8) samples.push_back(request + " -> no answer (" + why + ")");
      return;
    }
    if (!in_step(request, answer->text)) {
      ++out_of_step;
      if (samples.size() < 8) samples.push_back(request + " -> " + answer->text);
    }
    if (answer->text == "RPRT -5\n") ++timed_out;
  }
};

// A client's connection, counted: a connection that missed an answer is out of step for
// good, so the next request opens a new one, as a client whose read timed out would.
class CountedClient {
 public:
  CountedClient(int port, Counts& counts) : port_(port), counts_(counts) {}
  std::optional<RigctlAnswer> ask(const std::string& request) {
    if (!client_) {
      client_ = std::make_unique<RigctlClient>(port_);
      std::lock_guard<std::mutex> lock(counts_.mutex);
      ++counts_.connections;
    }
    auto answer = client_->ask(request);
    counts_.note(request, answer, client_->failure());
    if (!answer) client_.reset();
    return answer;
  }
  void hang_up() { client_.reset(); }

 private:
  int port_;
  Counts& counts_;
  std::unique_ptr<RigctlClient> client_;
};

// One client's way of using the radio: it runs until stop, counting into counts.
using Behaviour = std::function<void(int port, const std::atomic<bool>& stop, Counts& counts)>;

// Waits until `until` or stop, in short steps so that the end of the soak is not held up.
void wait_until_or_stop(Clock::time_point until, const std::atomic<bool>& stop) {
  while (!stop && Clock::now() < until) {
    std::this_thread::sleep_for(std::min<Clock::duration>(milliseconds(100), until - Clock::now()));
  }
}

// Asks `requests` every `period` on one connection kept open.
Behaviour poller(std::vector<std::string> requests, milliseconds period) {
  return [requests, period](int port, const std::atomic<bool>& stop, Counts& counts) {
    CountedClient client(port, counts);
    while (!stop) {
      const auto next = Clock::now() + period;
      for (const std::string& request : requests) {
        if (!client.ask(request)) break;
      }
      wait_until_or_stop(next, stop);
    }
  };
}

// Sets the frequency `per_second` times a second, a frequency of its own each time so that
// its command can be found on the line.
Behaviour setter(long long first_hz, int per_second) {
  return [first_hz, per_second](int port, const std::atomic<bool>& stop, Counts& counts) {
    CountedClient client(port, counts);
    long long hz = first_hz;
    const auto period = std::chrono::microseconds(1000000 / per_second);
    while (!stop) {
      const auto next = Clock::now() + period;
      hz += 10;
      // Kept within 50 kHz of the first.
      if (hz >= first_hz + 50000) hz = first_hz + 10;
      const auto answer = client.ask("F " + std::to_string(hz));
      {
        std::lock_guard<std::mutex> lock(counts.mutex);
        counts.sets.emplace_back(hz, answer ? answer->text : "");
      }
      std::this_thread::sleep_until(next);
    }
  };
}

// Keys the transmitter for two seconds every 15 s, and always ends receiving.
void keyer(int port, const std::atomic<bool>& stop, Counts& counts) {
  CountedClient client(port, counts);
  while (!stop) {
    const auto next = Clock::now() + std::chrono::seconds(15);
    client.ask("T 1");
    wait_until_or_stop(Clock::now() + std::chrono::seconds(2), stop);
    client.ask("T 0");
    wait_until_or_stop(next, stop);
  }
}

// A new connection every second, one read on it, and gone.
void reconnecter(int port, const std::atomic<bool>& stop, Counts& counts) {
  CountedClient client(port, counts);
  while (!stop) {
    const auto next = Clock::now() + std::chrono::seconds(1);
    client.ask("f");
    client.hang_up();
    wait_until_or_stop(next, stop);
  }
}

// The sets' figures: RPRT 0 with the command never on the line, RPRT -5 with it there.
struct SetFigures {
  long done_unsent = 0;
  long timed_out_sent = 0;
};

// A set's frequency is on the line when its command is, for either VFO. The setters reuse
// their frequencies after 5000 sets, so a frequency is looked for once per use.
SetFigures check_sets(const std::vector<std::pair<long long, std::string>>& sets,
                      const std::string& line) {
  SetFigures figures;
  for (const auto& [hz, text] : sets) {
    const auto [on_a, on_b] = frequency_commands(hz);
    const bool on_line =
        line.find(on_a) != std::string::npos || line.find(on_b) != std::string::npos;
    if (text == "RPRT 0\n" && !on_line) ++figures.done_unsent;
    if (text == "RPRT -5\n" && on_line) ++figures.timed_out_sent;
  }
  return figures;
}

// The "MW" lines of what the radio received, each with its byte 13, in order.
std::string memory_writes(const std::string& received) {
  std::string writes;
  for (std::size_t at = received.find("MW"); at != std::string::npos;
       at = received.find("MW", at + 1)) {
    const std::size_t end = received.find('\r', at);
    if (end == std::string::npos) break;
    writes += received.substr(at, end - at + 1);
    at = end;
  }
  return writes;
}

std::string expected_writes(const std::string& file) {
  std::string writes;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) break;
    const std::string answer = file.substr(at + 1, end - at - 2);
    writes += "MW" + answer.substr(2, 22) + "\r";
    at = end + 2;
  }
  return writes;
}

}  // namespace

void print_soak_table(std::chrono::seconds length) {
  TempDir folder;
  const std::string first = memory_file(21, 28, '4');
  const std::string second = memory_file(14, 21, '2');
  write_file(folder.file("first.mem"), first);
  const std::string dump = folder.file("radio.dump");
  const std::string workdir = folder.file("station");
  run_capture("mkdir -p " + shell_quote(workdir));

  std::printf("\nThe shared radio soaked: 8 clients for %lld s at the status display, then a "
              "read-out and a load with them\n\n",
              static_cast<long long>(length.count()));
  std::printf("| %-52s | %-28s | %-18s |\n", "measure", "figure", "yardstick");
  std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(30, '-').c_str(),
              std::string(20, '-').c_str());
  const auto row = [](const std::string& what, const std::string& figure, const char* yardstick) {
    std::printf("| %-52s | %-28s | %-18s |\n", what.c_str(), figure.c_str(), yardstick);
    std::fflush(stdout);
  };

  Counts counts;
  SetFigures sets;
  std::string saved;
  std::string writes_seen;
  bool loaded = false;
  double read_out_s = 0;
  double load_s = 0;
  {
    SharedRun run({"--memory", folder.file("first.mem"), "--dump", dump}, workdir);
    run.status_display();
    std::size_t from = read_file(run.sim.log_path()).size();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double alone_ms = cycle_ms_since(run.sim, from);

    const std::vector<Behaviour> clients = {
        poller({"f", "m", "s", "t"}, milliseconds(1000)),  // WSJT-X-like
        poller({"f", "m", "s", "t"}, milliseconds(1000)),
        poller({"f", "m"}, milliseconds(250)),  // fldigi-like
        poller({"f", "m", "v"}, milliseconds(2000)),  // a logger
        setter(7000000, 10),
        setter(7100000, 10),
        keyer,
        reconnecter,
    };
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (const Behaviour& client : clients) {
      threads.emplace_back([&run, &stop, &counts, client] { client(run.port, stop, counts); });
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long rss_start = process_status_kib(run.session.pid(), "VmRSS");
    from = read_file(run.sim.log_path()).size();
    std::this_thread::sleep_for(length);
    const double soaked_ms = cycle_ms_since(run.sim, from);

    // With the clients still at it: the read-out, then the load of another file.
    // Each channel's boundary carries the clients' work, so both take longer than alone.
    run.back_to_menu();
    const auto read_out_start = Clock::now();
    run.session.key("M-m");
    const bool read_out = run.session.wait_for("Alt S  Save All Memories to Disk", 150s);
    read_out_s = std::chrono::duration<double>(Clock::now() - read_out_start).count();
    run.session.key("M-s");
    run.session.key("M-x");  // taken after the save is done
    run.session.wait_for("ALT X to Exit to Dos", 60s);
    saved = read_file(run.session.workdir() + "/PVN440.MEM");
    write_file(run.session.workdir() + "/PVN440.MEM", second);
    const std::size_t before_load = run.sim.received().size();
    const auto load_start = Clock::now();
    // A load is only worth waiting for when the keys are taken at all.
    if (read_out) {
      run.session.key("M-l");
      loaded = run.session.wait_for("Memories are now loaded into the radio", 150s);
    }
    load_s = std::chrono::duration<double>(Clock::now() - load_start).count();
    run.session.type("k");
    run.session.wait_for("ALT X to Exit to Dos", 10s);
    stop = true;
    for (std::thread& thread : threads) thread.join();
    const long rss_end = process_status_kib(run.session.pid(), "VmRSS");
    run.sim.wait_quiet();
    const std::string line = run.sim.received();
    writes_seen = memory_writes(line.substr(before_load));
    sets = check_sets(counts.sets, line);

    row("requests (connections)",
        std::to_string(counts.requests) + " (" + std::to_string(counts.connections) + ")", "");
    row("answers out of step", std::to_string(counts.out_of_step), "0");
    row("requests unanswered within 5 s", std::to_string(counts.unanswered), "0");
    row("RPRT -5 given", std::to_string(counts.timed_out), "allowed");
    row("  of them with their command on the line", std::to_string(sets.timed_out_sent), "0");
    row("RPRT 0 to a set whose command never reached the line",
        std::to_string(sets.done_unsent), "0");
    char pace[64];
    std::snprintf(pace, sizeof pace, "%.0f ms against %.0f (%.3fx)", soaked_ms, alone_ms,
                  alone_ms > 0 ? soaked_ms / alone_ms : 0.0);
    row("the poll cycle's pace, soaked against none", pace, "within 1.5x");
    row("tq27's resident memory, start and end",
        std::to_string(rss_start) + " KiB, " + std::to_string(rss_end) + " KiB", "no growth");
  }
  char took[64];
  std::snprintf(took, sizeof took, "%.1f s, %.1f s", read_out_s, load_s);
  row("the read-out to its pages, the load to its end", took, "11 s, 28 s alone");
  row("the read-out's file is the radio's memory", saved == first ? "exact" : "differs", "exact");
  row("the load's writes on the line are the file's",
      loaded && writes_seen == expected_writes(second) ? "exact" : "differ", "exact");
  row("the radio's memory after the load is the file",
      read_file(dump) == second ? "exact" : "differs", "exact");
  for (const std::string& sample : counts.samples) {
    std::string shown;
    for (const char c : sample) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("  out of step or unanswered: %s\n", shown.c_str());
  }
}

}  // namespace tq27::bench
