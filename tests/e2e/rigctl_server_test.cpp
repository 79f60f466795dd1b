// tq27 --rigctld against clients this project did not write: Debian's rigctl -m 2 ("Hamlib NET
// rigctl") and Python's Hamlib module, while the real tq27 runs its screens in tmux against
// tq27-sim. What reaches the radio is read from the simulator's log.

#include <csignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "e2e/polling_client.h"
#include "e2e/served_radio.h"
#include "support/case_names.h"
#include "support/waiting_peer.h"

namespace tq27::e2e {
namespace {

// A logger or a digital-mode program asking frequency, mode, VFO and split: f, m (two lines),
// v, s (two lines) are six lines of answer.
const std::string logger_requests = "f\nm\nv\ns\n";
constexpr int logger_answer_lines = 6;

// A program that sets and reads in batches written at once ("F hz", "f", "M mode 0", "m", "v"),
// checking that each answer is of its own request's kind, in order; it keeps each set's
// frequency and whether it was answered done ("RPRT 0") or not done (any error), so that the
// radio's log can be held against them. Frequencies are unique to the client and the set.
class StormClient {
 public:
  StormClient(int port, int number, std::chrono::milliseconds pace)
      : number_(number), pace_(pace), thread_([this, port] { run(port); }) {}
  ~StormClient() { stop(); }
  StormClient(const StormClient&) = delete;
  StormClient& operator=(const StormClient&) = delete;
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int batches() const { return batches_; }
  // Read after stop().
  const std::string& fault() const { return fault_; }
  const std::vector<long long>& done() const { return done_; }
  const std::vector<long long>& not_done() const { return not_done_; }

 private:
  void run(int port) {
    testing::WaitingPeer client(port);
    if (!client.connected()) {
      fault_ = "cannot connect";
      return;
    }
    static const char* const modes[] = {"AM", "USB", "CW", "LSB", "FM"};
    for (int n = 0; !stop_ && fault_.empty() && n < 10000; ++n) {
      const long long hz = 7000000 + number_ * 100000 + n * 10;
      const std::string mode = modes[n % 5];
      const std::string batch =
          "F " + std::to_string(hz) + "\nf\nM " + mode + " 0\nm\nv\n";
      if (!client.send(batch)) {
        fault_ = "send failed";
        break;
      }
      // F: a result; f: digits; M: a result; m: a mode and a passband; v: a VFO.
      const std::string set_freq = line(client);
      if (!set_freq.starts_with("RPRT ")) fault_ = "F " + std::to_string(hz) + " got " + set_freq;
      (set_freq == "RPRT 0" ? done_ : not_done_).push_back(hz);
      expect_read(client, "f", [](const std::string& got) {
        return !got.empty() && got.find_first_not_of("0123456789") == std::string::npos;
      });
      const std::string set_mode = line(client);
      if (fault_.empty() && !set_mode.starts_with("RPRT ")) fault_ = "M " + mode + " got " + set_mode;
      if (expect_read(client, "m", [](const std::string& got) {
            return got == "AM" || got == "USB" || got == "CW" || got == "LSB" || got == "FM";
          })) {
        const std::string passband = line(client);
        if (fault_.empty() && (passband.empty() || passband.starts_with("RPRT"))) {
          fault_ = "m's passband got " + passband;
        }
      }
      expect_read(client, "v", [](const std::string& got) { return got == "VFOA" || got == "VFOB"; });
      ++batches_;
      std::this_thread::sleep_for(pace_);
    }
  }
  // A read's first line: its value, or an error; true when it was a value.
  template <typename Valid>
  bool expect_read(testing::WaitingPeer& client, const char* request, Valid valid) {
    const std::string got = line(client);
    if (got.starts_with("RPRT ")) {
      if (got != "RPRT -5" && fault_.empty()) fault_ = std::string(request) + " got " + got;
      return false;
    }
    if (!valid(got) && fault_.empty()) fault_ = std::string(request) + " got " + got;
    return true;
  }
  std::string line(testing::WaitingPeer& client) {
    if (std::optional<std::string> text = client.line()) return *text;
    if (fault_.empty()) fault_ = "no answer (connection closed or 10 s without one)";
    return {};
  }

  int number_;
  std::chrono::milliseconds pace_;
  std::atomic<bool> stop_{false};
  std::atomic<int> batches_{0};
  std::string fault_;
  std::vector<long long> done_;
  std::vector<long long> not_done_;
  std::thread thread_;
};

// The command lines the radio heard that begin with `prefix`, in order, with their byte 13.
std::vector<std::string> heard_lines(const std::string& received, const std::string& prefix) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < received.size()) {
    const std::size_t end = received.find('\r', at);
    if (end == std::string::npos) break;
    const std::string line = received.substr(at, end - at);
    if (line.starts_with(prefix)) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// Each line of a saved file, "MW" and its characters 3-24, as the load writes it.
std::vector<std::string> load_writes(const std::string& saved) {
  std::vector<std::string> writes;
  std::size_t at = 0;
  while (at < saved.size()) {
    const std::size_t end = saved.find("\r\n", at);
    if (end == std::string::npos) break;
    writes.push_back("MW" + saved.substr(at + 3, 22));
    at = end + 2;
  }
  return writes;
}

class RigctlServer : public ServedRadio {
 protected:
  void SetUp() override {
    port = free_local_port();
    address = "127.0.0.1:" + std::to_string(port);
    start(sim, " --rigctld=" + address);
  }
  // One rigctl -m 2 run, as a logger would make it: its output with the lines joined by blanks.
  std::string rigctl(const std::string& arguments) const {
    return joined_lines(
        run_capture("timeout 20 rigctl -m 2 -r " + address + " " + arguments + " 2>&1"));
  }
  // Alt L from the menu, and back to the menu once the load is done.
  bool load_memories(std::chrono::seconds deadline) {
    session->key("M-l");
    if (!session->wait_for("Memories are now loaded into the radio", deadline)) return false;
    session->type("k");
    return session->wait_for("ALT D for Display");
  }

  // The radio's channels are written here when it stops.
  TempDir dump_folder;
  Simulator sim{{"--dump", dump_folder.file("radio.dump")}};
  int port = 0;
  std::string address;
};

TEST_F(RigctlServer, RigctlReadsAndSetsWhileTheStatusDisplayRuns) {
  expect_frequency_read_and_set(sim,
                                [&](const std::string& arguments) { return rigctl(arguments); });
  EXPECT_EQ(rigctl("M LSB 0"), "");
  EXPECT_EQ(rigctl("m"), "LSB 2200");
  EXPECT_EQ(rigctl("V VFOB"), "");
  EXPECT_EQ(rigctl("v"), "VFOB");
  EXPECT_EQ(rigctl("S 1 VFOA"), "");
  EXPECT_EQ(rigctl("s"), "1 VFOA");
  ASSERT_TRUE(back_at_menu());
}

// A command line the simulator heard, with the time its last byte came.
struct HeardLine {
  double seconds;
  std::string text;
};

std::vector<HeardLine> heard_lines(const std::string& log_text) {
  std::vector<HeardLine> heard;
  std::string partial;
  for (const auto& chunk : testing::logged_chunks(log_text)) {
    if (chunk.kind != "in") continue;
    for (const char c : chunk.bytes) {
      if (c != '\r') {
        partial += c;
        continue;
      }
      heard.push_back({chunk.seconds, partial});
      partial.clear();
    }
  }
  return heard;
}

// Sets written one after the other at the status display: those that come while a poll's
// answer is whole and enough of its pause is left go out inside that pause, the others at the
// boundary; the screen shows the last one all the same.
TEST_F(RigctlServer, SetsAtTheStatusDisplayGoOutInsideThePollsPause) {
  ASSERT_TRUE(at_status_display());
  testing::WaitingPeer client(port);
  ASSERT_TRUE(client.connected());
  constexpr int sets = 12;
  for (int n = 0; n < sets; ++n) {
    ASSERT_EQ(client.ask("F " + std::to_string(7001000 + n * 1000) + "\n"), "RPRT 0")
        << "set " << n;
  }
  client.close();
  EXPECT_TRUE(session->wait_for_row(9, "07.012.00")) << session->screen_text();

  // The poll's query before each set, and whether its answer was whole when the set came.
  const std::string log_text = read_file(sim.log_path());
  const std::vector<HeardLine> heard = heard_lines(log_text);
  const auto chunks = testing::logged_chunks(log_text);
  int inside = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    if (!heard[i].text.starts_with("FA") || heard[i].text.size() != 14) continue;
    // The screen's last query before it: the poll's, or the status's memory query.
    std::size_t query = i;
    while (query > 0 && heard[query].text.size() == 14) --query;
    ASSERT_TRUE(heard[query].text == "IF;" || heard[query].text == "FA;" ||
                heard[query].text == "FB;" || heard[query].text.starts_with("MR"))
        << heard[query].text;
    const double since_query = heard[i].seconds - heard[query].seconds;
    if (since_query >= 0.1875) continue;  // after the pause: at the boundary
    ++inside;
    // Its answer had begun (the simulator logs "out" before its first byte). When the last
    // byte left is not in the log: a simulator kept off the CPU sends what is overdue at once.
    const auto answer = std::find_if(chunks.begin(), chunks.end(), [&](const auto& chunk) {
      return chunk.kind == "out" && chunk.seconds >= heard[query].seconds;
    });
    ASSERT_NE(answer, chunks.end());
    EXPECT_GE(heard[i].seconds, answer->seconds)
        << heard[i].text << " came before the answer to " << heard[query].text;
    // That its characters and their margin fit in what was left of the pause is the line's
    // unit tests' to show (SetInPollPauseCases, on a clock of their own): the simulator logs a
    // line when it has read it, which on a loaded machine is tens of milliseconds late.
  }
  EXPECT_GT(inside, sets / 3) << inside << " of " << sets << " sets inside a pause";
  session->key("M-x");
  ASSERT_TRUE(session->wait_for("ALT D for Display"));
}

TEST_F(RigctlServer, TwoClientsPollingAtOnceAndTheScreenShowsTheirChanges) {
  ASSERT_TRUE(at_status_display());
  PollingClient first(port, logger_requests, "\n", logger_answer_lines);
  PollingClient second(port, logger_requests, "\n", logger_answer_lines);
  EXPECT_TRUE(wait_until(default_deadline, [&] { return first.answers() > 10 && second.answers() > 10; }));
  EXPECT_EQ(rigctl("F 3573000"), "");
  EXPECT_EQ(rigctl("M CW 0"), "");
  EXPECT_TRUE(session->wait_for_row(9, "03.573.00")) << session->screen_text();
  EXPECT_TRUE(session->wait_for_row(9, "CW")) << session->screen_text();
  const int before = first.answers();
  EXPECT_TRUE(wait_until(default_deadline, [&] { return first.answers() > before + 5; }));
  session->key("M-x");
  ASSERT_TRUE(session->wait_for("ALT D for Display"));
}

TEST_F(RigctlServer, AtTheMenuAReadAsksTheRadioAndTheKeyWaitKeepsItsAnswerFresh) {
  const std::size_t before = sim.received().size();
  EXPECT_EQ(rigctl("f"), "14250000");
  // The read's own "IF;", then the key wait's, which no client asked for: the next read finds
  // an answer younger than half a second.
  EXPECT_TRUE(sim.wait_received("IF;\rIF;\rIF;\r", default_deadline, before)) << sim.received();
  EXPECT_EQ(rigctl("\\dump_state").empty(), false);
  // The keys are still taken between the refreshes.
  EXPECT_TRUE(at_status_display());
}

TEST_F(RigctlServer, ThePlainAndExtendedAnswersAreRigctldsOwn) {
  const std::string answers =
      run_capture("printf 'f\\n+f\\n;f\\nF 50000\\nM PKTUSB 0\\n\\\\bogus\\n\\\\chk_vfo\\n' | "
                  "timeout 10 socat -t 5 - TCP:" + address);
  EXPECT_EQ(answers,
            "14250000\n"
            "get_freq:\nFrequency: 14250000\nRPRT 0\n"
            "get_freq:;Frequency: 14250000;RPRT 0\n"
            "RPRT -1\n"    // below what the radio tunes: nothing sent
            "RPRT -11\n"   // a mode the radio lacks
            "RPRT -1\n"    // no such command
            "0\n");
  EXPECT_EQ(sim.received().find("FA000000"), std::string::npos);
}

// CQRLOG 2.5.2 polls with "fmv" on one line; WSJT-X's "Split Operation: Rig" sets the transmit
// frequency and mode (through Hamlib's client: on VFO B, and "X"), while the operator stays on
// VFO A with its own mode.
TEST_F(RigctlServer, CqrlogsPollAndWsjtxsSplitWhileTheStatusDisplayRuns) {
  ASSERT_TRUE(at_status_display());
  EXPECT_EQ(run_capture("printf 'fmv\\n' | timeout 10 socat -t 5 - TCP:" + address),
            "14250000\nUSB\n2200\nVFOA\n");
  EXPECT_EQ(rigctl("S 1 VFOB I 7060000 X CW 0 x"), "CW 2200");
  EXPECT_TRUE(sim.wait_received("FB00007060000;\r")) << sim.received();
  // The mode by going over to VFO B and back, with nothing of the poll between.
  EXPECT_TRUE(sim.wait_received("FN1;\rMD3;\rFN0;\r")) << sim.received();
  EXPECT_EQ(rigctl("v f m"), "VFOA 14250000 USB 2200");
  EXPECT_TRUE(session->wait_for_row(9, "USB")) << session->screen_text();
  session->key("M-x");
  ASSERT_TRUE(session->wait_for("ALT D for Display"));
}

// Debian's rigctl opens without going over to VFO B and back: from its open and read the
// radio hears no "FN", so a client that transmits meanwhile keeps its VFO.
TEST_F(RigctlServer, AHamlibOpenSwitchesNoVfo) {
  const std::size_t before = sim.received().size();
  EXPECT_EQ(rigctl("f"), "14250000");
  EXPECT_EQ(sim.received().find("FN", before), std::string::npos) << sim.received().substr(before);
}

TEST_F(RigctlServer, PythonsHamlibModuleOpensModelTwoAndWorksTheRadio) {
  ASSERT_TRUE(at_status_display());
  const std::string out = run_capture("timeout 60 /usr/bin/python3 " +
                                      shell_quote(TQ27_HAMLIB_CLIENT) + " " + address + " 2>&1");
  EXPECT_EQ(out,
            "freq 14250000\nfreq 7074000\nmode LSB\nvfo VFOB\nvfo VFOA\nptt 1\nptt 0\n");
  EXPECT_TRUE(sim.wait_received("TX;\r"));
  EXPECT_TRUE(sim.wait_received("SP1;\r"));
  session->key("M-x");
  ASSERT_TRUE(session->wait_for("ALT D for Display"));
}

// The line of `text` that begins with `start`, without its end; empty when there is none.
std::string line_starting(const std::string& text, const std::string& start) {
  const std::size_t at = text.rfind(start, 0) == 0 ? 0 : text.find("\n" + start);
  if (at == std::string::npos) return {};
  const std::size_t from = at == 0 ? 0 : at + 1;
  return text.substr(from, text.find('\n', from) - from);
}

// What Hamlib's clients learn when they open model 2 (from \dump_state) is the radio the
// server's own \dump_caps describes: Python's module and rigctl's \dump_caps, which prints the
// client's view.
TEST_F(RigctlServer, RigctlAndPythonLearnTheRadioTheServersCapsDescribe) {
  const std::string caps =
      run_capture("printf '\\\\dump_caps\\n' | timeout 10 socat -t 5 - TCP:" + address);
  ASSERT_EQ(caps.rfind("Caps dump for model: 2002\n", 0), 0u) << caps;

  const std::vector<std::string> learnt = testing::output_lines(
      "timeout 60 /usr/bin/python3 " + shell_quote(TQ27_HAMLIB_CAPS) + " " + address + " 2>&1");
  ASSERT_EQ(learnt.size(), 15u);
  for (const std::string& line : learnt) {
    EXPECT_NE(caps.find(line + "\n"), std::string::npos) << line;
  }

  const std::string client = run_capture("timeout 20 rigctl -m 2 -r " + address + " 1 2>/dev/null");
  for (const char* start : {"Has targetable VFO: ", "Max RIT: ", "Max XIT: ", "Get functions: ",
                            "Set functions: ", "Get level: ", "Set level: ", "Get parameters: ",
                            "Set parameters: ", "Mode list: ", "VFO list: ", "VFO Ops: "}) {
    EXPECT_EQ(line_starting(client, start), line_starting(caps, start)) << start;
    EXPECT_NE(line_starting(caps, start), "") << start;
  }
  // Each mode's passband; Hamlib's client adds CWR and RTTYR, which the radio lacks.
  const std::size_t first = caps.find("Bandwidths:\n");
  const std::size_t end = caps.find("Spectrum scopes:");
  ASSERT_LT(first, end);
  std::istringstream bandwidths(caps.substr(first, end - first));
  for (std::string line; std::getline(bandwidths, line);) {
    EXPECT_NE(client.find(line + "\n"), std::string::npos) << line;
  }
}

TEST_F(RigctlServer, AClientThatKeyedAndWentLeavesTheRadioReceiving) {
  run_capture("printf 'T 1\\n' | timeout 10 socat -t 2 - TCP:" + address);
  ASSERT_TRUE(sim.wait_received("TX;\r"));
  const std::size_t keyed = sim.received().find("TX;\r");
  EXPECT_TRUE(sim.wait_received("RX;\r", default_deadline, keyed));
}

// How tq27 comes to an end while a client holds the radio keyed.
struct Ending {
  const char* name;
  int signal_number;  // 0: the operator's Alt X at the menu
};

class RigctlServerEnding : public RigctlServer, public ::testing::WithParamInterface<Ending> {};

TEST_P(RigctlServerEnding, SendsReceiveBeforeTheLineGoes) {
  testing::ChildProcess client(
      {"/bin/sh", "-c", "(printf 'T 1\\n'; sleep 3) | socat - TCP:" + address});
  ASSERT_TRUE(sim.wait_received("TX;\r"));
  const std::size_t keyed = sim.received().find("TX;\r");
  if (GetParam().signal_number == 0) {
    ASSERT_TRUE(end_program_at_menu(*session));
  } else {
    ::kill(session->pid(), GetParam().signal_number);
    ASSERT_TRUE(session->wait_exit().has_value());
  }
  EXPECT_TRUE(sim.wait_received("RX;\r", default_deadline, keyed)) << sim.received();
}

INSTANTIATE_TEST_SUITE_P(Ways, RigctlServerEnding,
                         ::testing::Values(Ending{"AltX", 0}, Ending{"Sigterm", SIGTERM},
                                           Ending{"Sighup", SIGHUP}),
                         tq27::testing::CaseName());

TEST_F(RigctlServer, RigctlInteractiveOnOneConnection) {
  ASSERT_TRUE(at_status_display());
  // rigctl reads its commands from standard input when it is given none: one open, then each.
  const std::string out = run_capture("printf 'f\\nF 7074000\\nf\\nm\\nq\\n' | timeout 30 rigctl -m 2 -r " +
                                      address + " - 2>&1");
  EXPECT_NE(out.find("14250000"), std::string::npos) << out;
  EXPECT_NE(out.find("7074000"), std::string::npos) << out;
  EXPECT_NE(out.find("USB"), std::string::npos) << out;
  EXPECT_TRUE(sim.wait_received("FA00007074000;\r"));
  session->key("M-x");
  ASSERT_TRUE(session->wait_for("ALT D for Display"));
}

TEST_F(RigctlServer, TheTitleNamesTheServerAndItsClients) {
  EXPECT_TRUE(wait_until(default_deadline, [&] {
    return session->title() == "tq27 - rigctld " + address + ", 0 clients";
  })) << session->title();
  testing::ChildProcess client({"/bin/sh", "-c", "sleep 3 | socat - TCP:" + address});
  EXPECT_TRUE(wait_until(default_deadline, [&] {
    return session->title() == "tq27 - rigctld " + address + ", 1 client";
  })) << session->title();
}

// The read-out and the load with a client polling all the while: the saved file is exactly the
// radio's channels, and the radio gets exactly the file's writes, in order.
TEST_F(RigctlServer, AClientDuringTheReadOutAndTheLoadChangesNoChannel) {
  std::optional<PollingClient> client;
  client.emplace(port, logger_requests, "\n", logger_answer_lines);
  ASSERT_TRUE(wait_until(default_deadline, [&] { return client->answers() > 3; }));
  ASSERT_TRUE(read_out_and_save(*session));
  ASSERT_TRUE(session->wait_for("ALT D for Display", 30s));  // the save is done by then
  const std::string saved = read_file(session->workdir() + "/PVN440.MEM");
  EXPECT_GT(client->answers(), 20);  // the client was served during the read-out

  const std::size_t from = sim.received().size();
  ASSERT_TRUE(load_memories(60s)) << session->screen_text();
  client.reset();
  ASSERT_TRUE(end_program_at_menu(*session));
  ASSERT_EQ(sim.stop(), 0);
  EXPECT_EQ(saved, read_file(dump_folder.file("radio.dump")))
      << "the read-out did not take every channel whole";

  const std::vector<std::string> expected = load_writes(saved);
  ASSERT_EQ(expected.size(), 110u);
  EXPECT_EQ(heard_lines(sim.received().substr(from), "MW"), expected);
}

// The 11 digits of a frequency as the radio's "FA" command has them.
std::string format_digits(long long hz) {
  char text[16];
  std::snprintf(text, sizeof text, "%011lld;", hz);
  return text;
}

// Every set answered "RPRT 0" reached the radio once, and none answered otherwise did.
void expect_sets_as_answered(const std::vector<std::unique_ptr<StormClient>>& clients,
                             const std::string& received) {
  std::multiset<std::string> heard;
  for (const char* vfo : {"FA", "FB"}) {
    for (const std::string& set : heard_lines(received, vfo)) heard.insert(set.substr(2));
  }
  std::size_t done = 0;
  for (const auto& client : clients) {
    EXPECT_EQ(client->fault(), "");
    for (const long long hz : client->done()) {
      EXPECT_EQ(heard.count(format_digits(hz)), 1u) << hz << " answered RPRT 0";
    }
    for (const long long hz : client->not_done()) {
      EXPECT_EQ(heard.count(format_digits(hz)), 0u) << hz << " answered as not done";
    }
    done += client->done().size();
  }
  EXPECT_GT(done, 0u);
}

TEST_F(RigctlServer, AStormOfClientsAtTheStatusDisplayGetsOneAnswerPerRequestInOrder) {
  ASSERT_TRUE(at_status_display());
  std::vector<std::unique_ptr<StormClient>> clients;
  for (int i = 0; i < 6; ++i) clients.push_back(std::make_unique<StormClient>(port, i, 20ms));
  EXPECT_TRUE(wait_until(60s, [&] {
    for (const auto& client : clients) {
      if (client->batches() < 8) return false;
    }
    return true;
  }));
  for (auto& client : clients) client->stop();
  session->key("M-x");
  ASSERT_TRUE(session->wait_for("ALT D for Display"));
  ASSERT_TRUE(sim.wait_quiet());
  expect_sets_as_answered(clients, sim.received());
}

TEST_F(RigctlServer, AStormThroughTheReadOutAndTheLoadLeavesBothExact) {
  std::vector<std::unique_ptr<StormClient>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<StormClient>(port, i, 300ms));
  ASSERT_TRUE(wait_until(default_deadline, [&] { return clients[0]->batches() > 2; }));
  ASSERT_TRUE(read_out_and_save(*session));
  ASSERT_TRUE(session->wait_for("ALT D for Display", 120s));
  const std::string saved = read_file(session->workdir() + "/PVN440.MEM");
  const std::size_t from = sim.received().size();
  ASSERT_TRUE(load_memories(180s)) << session->screen_text();
  for (auto& client : clients) client->stop();
  ASSERT_TRUE(end_program_at_menu(*session));
  ASSERT_EQ(sim.stop(), 0);
  expect_sets_as_answered(clients, sim.received());
  EXPECT_EQ(saved, read_file(dump_folder.file("radio.dump")))
      << "the read-out did not take every channel whole";
  const std::vector<std::string> expected = load_writes(saved);
  ASSERT_EQ(expected.size(), 110u);
  EXPECT_EQ(heard_lines(sim.received().substr(from), "MW"), expected);
}

TEST(RigctlServerStart, APortInUseIsRefusedBeforeTheScreenIsDrawn) {
  const int port = free_local_port();
  const int holder = listen_on_local_port(port);
  ASSERT_GE(holder, 0);
  Simulator sim;
  TerminalSession session(program_command() + " --rigctld=" + std::to_string(port) +
                              " 2>&1; echo status $?; sleep 30",
                          program_options(sim));
  EXPECT_TRUE(session.wait_for("status 1")) << session.screen_text();
  EXPECT_TRUE(session.wait_for("already in use")) << session.screen_text();
  EXPECT_EQ(session.screen_text().find("Which Com Port"), std::string::npos);
  ::close(holder);
}

}  // namespace
}  // namespace tq27::e2e
