#include "soak_table.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "flrig_client.h"
#include "process_memory.h"
#include "request_figures.h"
#include "rigctl_client.h"
#include "shared_run.h"
#include "soak_checks.h"

namespace tq27::bench {
namespace {

using namespace tq27::e2e;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::logged_bytes;
using testing::logged_chunks;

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

// A sample's text with line ends and control bytes shown, so that none reaches the terminal.
std::string shown(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Where the screens stand while the clients work: the soak counts its figures by it.
// First one setter of each protocol alone at the main menu, as a late radio's stale reads were
// measured, then all eight clients there, then at the status display.
enum Phase {
  rigctl_setter_alone,
  flrig_setter_alone,
  at_menu,
  at_status_display,
  in_read_out_and_load
};
constexpr int phases = 5;
const char* const phase_names[phases] = {"main menu, a rigctld setter alone",
                                         "main menu, an flrig setter alone", "main menu",
                                         "status display", "read-out and load"};

// Whether a rigctld answer has its request's shape: a value of the request's kind, RPRT 0 to
// a set, or an error to anything. Anything else is another request's answer.
bool rigctl_in_shape(const std::string& request, const std::string& text) {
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

// The same for an flrig call's value (a fault is its error).
bool flrig_in_shape(const std::string& method, const std::string& text) {
  static const std::regex frequency("[0-9]+");
  static const std::regex mode("[A-Z-]+");
  if (method == "rig.get_vfo") return std::regex_match(text, frequency);
  if (method == "rig.get_mode") return std::regex_match(text, mode);
  return method == "rig.set_frequency";
}

// What a client got: the answer's text (a value's lines, or its RPRT line; flrig's value or
// fault), and whether it was an error (RPRT -N, a fault).
struct Reply {
  std::string text;
  bool error = false;
};

std::size_t log_size(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

// A read of the frequency that a client asked right after its own set was answered OK, with
// the stretch of the simulator's log from the set's sending to the read's answer.
struct ReadAfterSet {
  std::string client;
  Phase phase;
  long long set_hz;
  std::string read;  // the frequency's digits
  std::size_t log_from;
  std::size_t log_to;
};

// A read of the frequency with no set of the client's own before it.
struct PlainRead {
  std::string client;
  Phase phase;
  std::string read;
};

// An error's kind: rigctld's RPRT line, or an flrig fault's words without its method's name.
std::string error_kind(const std::string& text) {
  if (text.rfind("RPRT", 0) == 0) return text.substr(0, text.find('\n'));
  const std::size_t method_end = text.find(": ", text.find(": ") + 2);
  return "flrig " + (method_end == std::string::npos ? text : "fault: " + text.substr(method_end + 2));
}

// A time-out is the late radio's; any other error is an answer tq27 took for another's.
bool is_time_out(const std::string& kind) {
  return kind == "RPRT -5" || kind.find("does not answer") != std::string::npos;
}

// A request worth a look, with the stretch of the simulator's log from its sending to its
// answer.
struct LoggedSample {
  std::string what;
  std::size_t log_from;
  std::size_t log_to;
};

// What every client counted; shared by the clients' threads.
struct Counts {
  std::mutex mutex;
  std::string log_path;
  std::atomic<int> phase{rigctl_setter_alone};
  long requests = 0;
  long out_of_shape = 0;  // another request's answer
  long unanswered = 0;    // no whole answer within 5 s, or the connection failed
  // The errors given, by kind ("RPRT -5", an flrig fault's words) and phase.
  std::map<std::string, std::array<long, phases>> errors;
  long connections = 0;
  // The sets' frequencies with their outcomes: "done", "refused" (an error) or "" (none).
  std::vector<std::pair<long long, std::string>> sets;
  std::vector<ReadAfterSet> reads_after_sets;
  std::vector<PlainRead> plain_reads;
  // The first few requests answered out of shape or not at all, with what came.
  std::vector<std::string> samples;
  // The first few errors other than a time-out.
  std::vector<LoggedSample> error_samples;

  // why: the client's word on a missing answer; log_from: the log's size when it was sent.
  void note(const std::string& client, const std::string& request,
            const std::optional<Reply>& reply, bool in_shape, const std::string& why,
            std::size_t log_from) {
    std::lock_guard<std::mutex> lock(mutex);
    ++requests;
    const std::string where = client + " at the " + phase_names[phase] + ": " + request;
    if (!reply) {
      ++unanswered;
      if (samples.size() < 8) samples.push_back(where + " -> no answer (" + why + ")");
      return;
    }
    if (!in_shape) {
      ++out_of_shape;
      if (samples.size() < 8) samples.push_back(where + " -> " + reply->text);
    }
    if (!reply->error) return;
    const std::string kind = error_kind(reply->text);
    ++errors[kind][phase];
    if (!is_time_out(kind) && error_samples.size() < 4) {
      error_samples.push_back({where + " -> " + shown(reply->text), log_from, log_size(log_path)});
    }
  }
  void note_set(long long hz, const std::optional<Reply>& reply) {
    std::lock_guard<std::mutex> lock(mutex);
    sets.emplace_back(hz, !reply ? "" : reply->error ? "refused" : "done");
  }
};

// A rigctld client's connection, counted: a connection that missed an answer is out of step
// for good, so the next request opens a new one, as a client whose read timed out would.
class CountedRigctl {
 public:
  CountedRigctl(std::string name, int port, Counts& counts)
      : name_(std::move(name)), port_(port), counts_(counts) {}
  std::optional<Reply> ask(const std::string& request) {
    if (!client_) {
      client_ = std::make_unique<RigctlClient>(port_);
      std::lock_guard<std::mutex> lock(counts_.mutex);
      ++counts_.connections;
    }
    const std::size_t from = log_size(counts_.log_path);
    const auto answer = client_->ask(request);
    std::optional<Reply> reply;
    if (answer) reply = Reply{answer->text, answer->text.rfind("RPRT -", 0) == 0};
    counts_.note(name_, request, reply, !answer || rigctl_in_shape(request, answer->text),
                 client_->failure(), from);
    if (!answer) client_.reset();
    return reply;
  }
  void hang_up() { client_.reset(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  int port_;
  Counts& counts_;
  std::unique_ptr<RigctlClient> client_;
};

// An flrig client's kept-alive connection, counted as rigctld's is.
class CountedFlrig {
 public:
  CountedFlrig(std::string name, int port, Counts& counts)
      : name_(std::move(name)), port_(port), counts_(counts) {}
  std::optional<Reply> ask(const std::string& method, const std::string& params = {}) {
    if (!client_) {
      client_ = std::make_unique<FlrigClient>(port_);
      std::lock_guard<std::mutex> lock(counts_.mutex);
      ++counts_.connections;
    }
    const std::size_t from = log_size(counts_.log_path);
    const auto answer = client_->call(method, params);
    std::optional<Reply> reply;
    if (answer) reply = Reply{answer->reply.text, !answer->reply.ok};
    counts_.note(name_, method, reply,
                 !answer || !answer->reply.ok || flrig_in_shape(method, answer->reply.text),
                 "no whole answer within 5 s, or the connection closed", from);
    if (!answer) client_.reset();
    return reply;
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  int port_;
  Counts& counts_;
  std::unique_ptr<FlrigClient> client_;
};

// The two servers' ports.
struct Ports {
  int rigctld;
  int flrig;
};

// One client's way of using the radio: it runs until stop, counting into counts.
using Behaviour = std::function<void(Ports ports, const std::atomic<bool>& stop, Counts& counts)>;

// Waits until `until` or stop, in short steps so that the end of the soak is not held up.
void wait_until_or_stop(Clock::time_point until, const std::atomic<bool>& stop) {
  while (!stop && Clock::now() < until) {
    std::this_thread::sleep_for(std::min<Clock::duration>(milliseconds(100), until - Clock::now()));
  }
}

void note_plain_read(Counts& counts, const std::string& client, const std::optional<Reply>& reply) {
  if (!reply || reply->error) return;
  std::lock_guard<std::mutex> lock(counts.mutex);
  counts.plain_reads.push_back({client, Phase(counts.phase.load()), reply->text});
}

// Asks rigctld `requests` every `period` on one connection kept open.
Behaviour rigctl_poller(std::string name, std::vector<std::string> requests, milliseconds period) {
  return [name, requests, period](Ports ports, const std::atomic<bool>& stop, Counts& counts) {
    CountedRigctl client(name, ports.rigctld, counts);
    while (!stop) {
      const auto next = Clock::now() + period;
      for (const std::string& request : requests) {
        const auto reply = client.ask(request);
        if (!reply) break;
        if (request == "f") note_plain_read(counts, name, reply);
      }
      wait_until_or_stop(next, stop);
    }
  };
}

// Asks flrig for the frequency and the mode every `period`, as fldigi does.
Behaviour flrig_poller(std::string name, milliseconds period) {
  return [name, period](Ports ports, const std::atomic<bool>& stop, Counts& counts) {
    CountedFlrig client(name, ports.flrig, counts);
    while (!stop) {
      const auto next = Clock::now() + period;
      const auto reply = client.ask("rig.get_vfo");
      note_plain_read(counts, name, reply);
      if (reply) client.ask("rig.get_mode");
      wait_until_or_stop(next, stop);
    }
  };
}

// The next of a setter's frequencies: 10 Hz up each time, never one it used before, so that
// its command and a read of it are its own.
long long next_frequency(long long& hz) { return hz += 10; }

// Sets the frequency at most `per_second` times a second and reads it back at once, as a
// program does that shows what it tuned, through the protocol of Client on ports.*port: `set`
// and `read` are its calls.
template <typename Client>
Behaviour set_and_read(std::string name, long long first_hz, int per_second, int Ports::*port,
                       std::optional<Reply> (*set)(Client&, long long),
                       std::optional<Reply> (*read)(Client&)) {
  return [=](Ports ports, const std::atomic<bool>& stop, Counts& counts) {
    Client client(name, ports.*port, counts);
    long long hz = first_hz;
    const auto period = std::chrono::microseconds(1000000 / per_second);
    while (!stop) {
      const auto next = Clock::now() + period;
      const long long set_hz = next_frequency(hz);
      const std::size_t from = log_size(counts.log_path);
      const auto done = set(client, set_hz);
      counts.note_set(set_hz, done);
      if (done && !done->error) {
        const Phase phase = Phase(counts.phase.load());
        const auto value = read(client);
        if (value && !value->error) {
          std::lock_guard<std::mutex> lock(counts.mutex);
          counts.reads_after_sets.push_back({name, phase, set_hz,
                                             value->text.substr(0, value->text.find('\n')), from,
                                             log_size(counts.log_path)});
        }
      }
      std::this_thread::sleep_until(next);
    }
  };
}

// Through rigctld: `F x`, then `f`.
Behaviour rigctl_set_and_read(std::string name, long long first_hz, int per_second) {
  return set_and_read<CountedRigctl>(
      std::move(name), first_hz, per_second, &Ports::rigctld,
      [](CountedRigctl& client, long long hz) { return client.ask("F " + std::to_string(hz)); },
      [](CountedRigctl& client) { return client.ask("f"); });
}

// Through flrig: rig.set_frequency, then rig.get_vfo.
Behaviour flrig_set_and_read(std::string name, long long first_hz, int per_second) {
  return set_and_read<CountedFlrig>(
      std::move(name), first_hz, per_second, &Ports::flrig,
      [](CountedFlrig& client, long long hz) {
        return client.ask("rig.set_frequency", double_param(static_cast<double>(hz)));
      },
      [](CountedFlrig& client) { return client.ask("rig.get_vfo"); });
}

// Keys the transmitter for two seconds every 15 s, and always ends receiving.
void keyer(Ports ports, const std::atomic<bool>& stop, Counts& counts) {
  CountedRigctl client("the keyer", ports.rigctld, counts);
  while (!stop) {
    const auto next = Clock::now() + std::chrono::seconds(15);
    client.ask("T 1");
    wait_until_or_stop(Clock::now() + std::chrono::seconds(2), stop);
    client.ask("T 0");
    wait_until_or_stop(next, stop);
  }
}

// A new connection every second, one read on it, and gone.
void reconnecter(Ports ports, const std::atomic<bool>& stop, Counts& counts) {
  CountedRigctl client("the reconnecter", ports.rigctld, counts);
  while (!stop) {
    const auto next = Clock::now() + std::chrono::seconds(1);
    note_plain_read(counts, client.name(), client.ask("f"));
    client.hang_up();
    wait_until_or_stop(next, stop);
  }
}

// The sets' figures: RPRT 0 with the command never on the line, an error with it there.
struct SetFigures {
  long done_unsent = 0;
  long refused_sent = 0;
};

// A set's frequency is on the line when its command is, for either VFO. Each set's frequency
// is its own, so one look finds it.
SetFigures check_sets(const std::vector<std::pair<long long, std::string>>& sets,
                      const std::string& line) {
  SetFigures figures;
  for (const auto& [hz, outcome] : sets) {
    const auto [on_a, on_b] = frequency_commands(hz);
    const bool on_line =
        line.find(on_a) != std::string::npos || line.find(on_b) != std::string::npos;
    if (outcome == "done" && !on_line) ++figures.done_unsent;
    if (outcome == "refused" && on_line) ++figures.refused_sent;
  }
  return figures;
}

// Every frequency VFO A held: those set on the line, and those the radio's answers gave.
std::set<long long> frequencies_held(const std::string& log_text) {
  const std::vector<long long> set = vfo_a_sets(logged_bytes(log_text, "in"));
  std::set<long long> held(set.begin(), set.end());
  const std::string said = logged_bytes(log_text, "out");
  for (std::size_t at = said.find("IF"); at != std::string::npos; at = said.find("IF", at + 1)) {
    const std::string digits = said.substr(at + 2, 11);
    if (digits.size() == 11 && std::all_of(digits.begin(), digits.end(), [](unsigned char c) {
          return std::isdigit(c) != 0;
        })) {
      held.insert(std::stoll(digits));
    }
  }
  return held;
}

// The log's lines from byte `from` to `to`, each on a line of its own as its time, direction
// and bytes as text; the first 24 of them.
std::string log_excerpt(const std::string& log_text, std::size_t from, std::size_t to) {
  const auto chunks = logged_chunks(log_text.substr(from, to - from));
  std::string text;
  for (std::size_t i = 0; i < chunks.size() && i < 24; ++i) {
    char time[32];
    std::snprintf(time, sizeof time, "%.6f", chunks[i].seconds);
    text += "\n      " + std::string(time) + " " + chunks[i].kind + " " + shown(chunks[i].bytes);
  }
  if (chunks.size() > 24) text += "\n      ... " + std::to_string(chunks.size() - 24) + " more";
  return text;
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

// The reads' verdicts, by phase: how many, how many out of step, the first few of those.
struct ReadFigures {
  long reads[phases] = {};
  long out_of_step[phases] = {};
  std::vector<std::string> samples;
};

ReadFigures check_reads_after_sets(const std::vector<ReadAfterSet>& reads,
                                   const std::string& log_text) {
  ReadFigures figures;
  const std::vector<long long> line_sets = vfo_a_sets(logged_bytes(log_text, "in"));
  for (const ReadAfterSet& read : reads) {
    ++figures.reads[read.phase];
    const bool digits = !read.read.empty() && read.read.size() < 12 &&
                        read.read.find_first_not_of("0123456789") == std::string::npos;
    if (digits && read_after_set_in_step(line_sets, read.set_hz, std::stoll(read.read))) continue;
    ++figures.out_of_step[read.phase];
    if (figures.samples.size() >= 3) continue;
    std::string sample = read.client + " at the " + phase_names[read.phase] + ": set " +
                         std::to_string(read.set_hz) + " answered OK, then read " +
                         shown(read.read) + "; the radio's log from the set to the read:";
    figures.samples.push_back(sample + log_excerpt(log_text, read.log_from, read.log_to));
  }
  return figures;
}

ReadFigures check_plain_reads(const std::vector<PlainRead>& reads, const std::string& log_text) {
  ReadFigures figures;
  const std::set<long long> held = frequencies_held(log_text);
  for (const PlainRead& read : reads) {
    ++figures.reads[read.phase];
    const std::string digits = read.read.substr(0, read.read.find('\n'));
    const bool number = !digits.empty() && digits.size() < 12 &&
                        digits.find_first_not_of("0123456789") == std::string::npos;
    if (number && held.count(std::stoll(digits)) > 0) continue;
    ++figures.out_of_step[read.phase];
    if (figures.samples.size() < 3) {
      figures.samples.push_back(read.client + " at the " + phase_names[read.phase] + ": read " +
                                shown(read.read) + ", a frequency VFO A never held");
    }
  }
  return figures;
}

std::string by_phase(const ReadFigures& figures) {
  std::string text;
  for (int phase = 0; phase < phases; ++phase) {
    if (!text.empty()) text += ", ";
    text += std::to_string(figures.out_of_step[phase]) + " of " +
            std::to_string(figures.reads[phase]);
  }
  return text;
}

}  // namespace

void print_soak_table(std::chrono::seconds length, const SoakRadio& radio) {
  TempDir folder;
  const std::string first = memory_file(21, 28, '4');
  const std::string second = memory_file(14, 21, '2');
  write_file(folder.file("first.mem"), first);
  const std::string dump = folder.file("radio.dump");
  const std::string workdir = folder.file("station");
  run_capture("mkdir -p " + shell_quote(workdir));

  std::printf("\nThe shared radio soaked on %s for %lld s: a rigctld setter alone at the main "
              "menu for a twelfth, an flrig one for a twelfth, 8 clients there for a third and at "
              "the status display for half, then a read-out and a load with them\n\n",
              radio.words.c_str(), static_cast<long long>(length.count()));
  std::printf("| %-60s | %-46s | %-18s |\n", "measure", "figure", "yardstick");
  std::printf("|%s|%s|%s|\n", std::string(62, '-').c_str(), std::string(48, '-').c_str(),
              std::string(20, '-').c_str());
  const auto row = [](const std::string& what, const std::string& figure, const char* yardstick) {
    std::printf("| %-60s | %-46s | %-18s |\n", what.c_str(), figure.c_str(), yardstick);
    std::fflush(stdout);
  };

  Counts counts;
  SetFigures sets;
  ReadFigures after_sets;
  ReadFigures plain;
  std::vector<std::string> error_samples;
  std::string saved;
  std::string writes_seen;
  bool loaded = false;
  double read_out_s = 0;
  double load_s = 0;
  {
    std::vector<std::string> sim_args = {"--memory", folder.file("first.mem"), "--dump", dump};
    sim_args.insert(sim_args.end(), radio.sim_args.begin(), radio.sim_args.end());
    SharedRun run(sim_args, workdir, true);
    counts.log_path = run.sim.log_path();
    run.status_display();
    std::size_t from = read_file(run.sim.log_path()).size();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double alone_ms = cycle_ms_since(run.sim, from);
    run.back_to_menu();

    const std::vector<Behaviour> setters = {
        rigctl_set_and_read("the rigctld setter", 7000000, 10),
        flrig_set_and_read("the flrig setter", 7100000, 10),
    };
    const std::vector<Behaviour> others = {
        rigctl_poller("WSJT-X-like poller 1", {"f", "m", "s", "t"}, milliseconds(1000)),
        rigctl_poller("WSJT-X-like poller 2", {"f", "m", "s", "t"}, milliseconds(1000)),
        flrig_poller("the fldigi-like flrig poller", milliseconds(250)),
        rigctl_poller("the logger", {"f", "m", "v"}, milliseconds(2000)),
        keyer,
        reconnecter,
    };
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    const Ports ports{run.port, run.flrig_port};
    const auto start = [&](const std::vector<Behaviour>& clients) {
      for (const Behaviour& client : clients) {
        threads.emplace_back([ports, &stop, &counts, client] { client(ports, stop, counts); });
      }
    };
    // Each alone for a twelfth, in a band of its own, so that its frequencies stay its own.
    const auto alone = [&](const Behaviour& client) {
      std::atomic<bool> alone_stop{false};
      std::thread thread([ports, &alone_stop, &counts, client] {
        client(ports, alone_stop, counts);
      });
      std::this_thread::sleep_for(length / 12);
      alone_stop = true;
      thread.join();
    };
    alone(rigctl_set_and_read("the rigctld setter alone", 14000000, 10));
    counts.phase = flrig_setter_alone;
    alone(flrig_set_and_read("the flrig setter alone", 14100000, 10));
    counts.phase = at_menu;
    start(setters);
    start(others);
    // Once every client is connected and at work.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const long rss_start = process_status_kib(run.session.pid(), "VmRSS");
    std::this_thread::sleep_for(std::max<Clock::duration>(length / 3 - std::chrono::seconds(5), {}));
    const long rss_middle = process_status_kib(run.session.pid(), "VmRSS");
    run.status_display();
    counts.phase = at_status_display;
    from = read_file(run.sim.log_path()).size();
    std::this_thread::sleep_for(length - 2 * (length / 12) - length / 3);
    const double soaked_ms = cycle_ms_since(run.sim, from);
    const long rss_soaked = process_status_kib(run.session.pid(), "VmRSS");

    // With the clients still at it: the read-out, then the load of another file.
    // Each channel's boundary carries the clients' work, so both take longer than alone.
    run.back_to_menu();
    counts.phase = in_read_out_and_load;
    const auto read_out_start = Clock::now();
    run.session.key("M-m");
    const bool read_out = run.session.wait_for("Alt S  Save All Memories to Disk", 300s);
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
      loaded = run.session.wait_for("Memories are now loaded into the radio", 300s);
    }
    load_s = std::chrono::duration<double>(Clock::now() - load_start).count();
    run.session.type("k");
    run.session.wait_for("ALT X to Exit to Dos", 10s);
    stop = true;
    for (std::thread& thread : threads) thread.join();
    const long rss_end = process_status_kib(run.session.pid(), "VmRSS");
    run.sim.wait_quiet();
    const std::string log_text = read_file(run.sim.log_path());
    const std::string line = logged_bytes(log_text, "in");
    writes_seen = memory_writes(line.substr(before_load));
    sets = check_sets(counts.sets, line);
    after_sets = check_reads_after_sets(counts.reads_after_sets, log_text);
    plain = check_plain_reads(counts.plain_reads, log_text);
    for (const LoggedSample& sample : counts.error_samples) {
      error_samples.push_back(sample.what + "; the radio's log from the request to its answer:" +
                              log_excerpt(log_text, sample.log_from, sample.log_to));
    }

    long stale = 0;
    long wrong = 0;
    for (int phase = 0; phase < phases; ++phase) {
      stale += after_sets.out_of_step[phase];
      wrong += plain.out_of_step[phase];
    }
    row("requests (connections)",
        std::to_string(counts.requests) + " (" + std::to_string(counts.connections) + ")", "");
    row("answers out of step", std::to_string(counts.out_of_shape + stale + wrong), "0");
    row("  another request's answer", std::to_string(counts.out_of_shape), "0");
    row("  a read after the client's own set, from before it", by_phase(after_sets), "0");
    row("  (by phase: a rigctld setter alone at the menu, an flrig", "", "");
    row("  setter alone there, all at the menu, at the status", "", "");
    row("  display, in the read-out and load)", "", "");
    row("  a frequency read that VFO A never held", by_phase(plain), "0");
    row("requests unanswered within 5 s", std::to_string(counts.unanswered), "0");
    row("errors given, by phase as above", "", "");
    for (const auto& [kind, by_phase] : counts.errors) {
      std::string figure;
      for (const long n : by_phase) figure += (figure.empty() ? "" : ", ") + std::to_string(n);
      row(shown(kind).substr(0, 60), figure, is_time_out(kind) ? "allowed" : "0");
    }
    row("  sets refused with their command on the line", std::to_string(sets.refused_sent), "0");
    row("RPRT 0 to a set whose command never reached the line",
        std::to_string(sets.done_unsent), "0");
    char pace[64];
    std::snprintf(pace, sizeof pace, "%.0f ms against %.0f (%.3fx)", soaked_ms, alone_ms,
                  alone_ms > 0 ? soaked_ms / alone_ms : 0.0);
    row("the poll cycle's pace, soaked against none", pace, "within 1.5x");
    row("tq27's resident memory: 8 clients' start, the menu's end, the status display's end",
        std::to_string(rss_start) + ", " + std::to_string(rss_middle) + ", " +
            std::to_string(rss_soaked) + " KiB",
        "no growth");
    row("  and after the read-out and the load", std::to_string(rss_end) + " KiB", "");
  }
  char took[64];
  std::snprintf(took, sizeof took, "%.1f s, %.1f s", read_out_s, load_s);
  row("the read-out to its pages, the load to its end", took, "");
  const std::vector<std::size_t> damaged = damaged_lines(saved, first);
  row("damaged channels of the read-out's file, of 110", std::to_string(damaged.size()), "0");
  row("the load's writes on the line are the file's",
      loaded && writes_seen == expected_writes(second) ? "exact" : "differ", "exact");
  row("the radio's memory after the load is the file",
      read_file(dump) == second ? "exact" : "differs", "exact");
  for (const std::string& sample : counts.samples) {
    std::printf("  out of step or unanswered: %s\n", shown(sample).c_str());
  }
  for (const std::string& sample : after_sets.samples) std::printf("  stale read: %s\n", sample.c_str());
  for (const std::string& sample : plain.samples) std::printf("  wrong read: %s\n", sample.c_str());
  for (const std::string& sample : error_samples) std::printf("  error: %s\n", sample.c_str());
  const std::vector<std::string> saved_lines = lines_of(saved);
  const std::vector<std::string> radio_lines = lines_of(first);
  for (std::size_t i = 0; i < damaged.size() && i < 5; ++i) {
    const std::size_t at = damaged[i];
    std::printf("  damaged: line %zu saved %s, the radio holds %s\n", at + 1,
                at < saved_lines.size() ? shown(saved_lines[at]).c_str() : "nothing",
                shown(radio_lines[at]).c_str());
  }
}

}  // namespace tq27::bench
