#include "shared_radio_table.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "log_times.h"

namespace tq27::bench {
namespace {

using namespace tq27::e2e;
using Clock = std::chrono::steady_clock;

constexpr double count_ms = 1.25;

// A client on one connection, as a logger keeps it open: a request, then its answer's lines.
class Client {
 public:
  explicit Client(int port) {
    // rigctld takes a moment to listen after it starts.
    for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
      fd_ = connect_local(port);
      if (fd_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const int on = 1;
    if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Sends the request and reads `lines` answer lines; the time it took, or nullopt.
  std::optional<double> ask_ms(const std::string& request, int lines) {
    if (fd_ < 0) return std::nullopt;
    const auto start = Clock::now();
    const std::string line = request + "\n";
    if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) < 0) return std::nullopt;
    int seen = 0;
    char c = 0;
    while (seen < lines) {
      if (::recv(fd_, &c, 1, 0) != 1) return std::nullopt;
      if (c == '\n') ++seen;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

 private:
  int fd_ = -1;
};

std::string fixed_ratio(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3fx", value);
  return buffer;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string ms_text(const std::vector<double>& values) {
  if (values.empty()) return "no answer";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f ms (worst %.1f)", median(values),
                *std::max_element(values.begin(), values.end()));
  return buffer;
}

std::vector<double> latencies(int port, const std::string& request, int lines, int times) {
  Client client(port);
  std::vector<double> out;
  for (int i = 0; i < times; ++i) {
    if (auto ms = client.ask_ms(request, lines)) out.push_back(*ms);
    // Between a logger's polls: the radio's own exchanges go on.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  return out;
}

// tq27 --rigctld on a fresh simulator, at its menu.
struct SharedRun {
  Simulator sim;
  int port = free_local_port();
  TerminalSession session{program_command() + " --rigctld=127.0.0.1:" + std::to_string(port),
                          program_options(sim)};
  SharedRun() { start_program_at_menu(session); }
  ~SharedRun() {
    if (session.row(2).find("ALT") == std::string::npos) {
      session.key("M-x");
      session.wait_for("ALT X to Exit to Dos");
    }
    session.key("M-x");
    session.wait_exit();
  }
  void status_display() {
    session.key("M-d");
    session.wait_for("Receiving", 10s);
    std::this_thread::sleep_for(2s);
  }
};

// The poll cycle's period over ten seconds while `clients` each ask f, m, v and s ten times
// a second on their own connections.
double cycle_period_ms(int clients) {
  SharedRun run;
  run.status_display();
  std::atomic<bool> stop{false};
  std::vector<std::thread> pollers;
  for (int i = 0; i < clients; ++i) {
    pollers.emplace_back([&run, &stop] {
      Client client(run.port);
      while (!stop) {
        const auto next = Clock::now() + std::chrono::milliseconds(100);
        client.ask_ms("f", 1);
        client.ask_ms("m", 2);
        client.ask_ms("v", 1);
        client.ask_ms("s", 2);
        std::this_thread::sleep_until(next);
      }
    });
  }
  const std::size_t from = read_file(run.sim.log_path()).size();
  std::this_thread::sleep_for(10s);
  stop = true;
  for (std::thread& poller : pollers) poller.join();
  const auto queries = received_at(read_file(run.sim.log_path()).substr(from), "IF;");
  if (queries.size() < 3) return 0;
  return (queries.back() - queries.front()) / static_cast<double>(queries.size() - 1) * 1000.0;
}

}  // namespace

void print_shared_radio_table() {
  std::printf("\nThe radio shared with Hamlib clients (tq27 --rigctld), on tq27-sim\n\n");
  std::printf("| %-52s | %-24s | %-26s |\n", "measure", "figure", "yardstick");
  std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(26, '-').c_str(),
              std::string(28, '-').c_str());
  const auto row = [](const char* what, const std::string& figure, const char* yardstick) {
    std::printf("| %-52s | %-24s | %-26s |\n", what, figure.c_str(), yardstick);
    std::fflush(stdout);
  };
  {
    SharedRun run;
    row("get_freq at the menu (its own exchange)", ms_text(latencies(run.port, "f", 1, 10)),
        "one exchange, 187.5 ms");
    run.status_display();
    row("get_freq, status display up (from the poll)", ms_text(latencies(run.port, "f", 1, 10)),
        "no line time");
    std::vector<double> sets;
    Client client(run.port);
    for (const char* hz : {"7074000", "7075000", "7076000", "7077000", "7078000"}) {
      if (auto ms = client.ask_ms(std::string("F ") + hz, 1)) sets.push_back(*ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    row("set_freq until its command is on the line", ms_text(sets),
        "at most one exchange, 190 ms");
  }
  {
    Simulator sim;
    const int port = free_local_port();
    testing::ChildProcess rigctld({"rigctld", "-m", "2002", "-r", sim.link_path(), "-s", "4800",
                                   "-T", "127.0.0.1", "-t", std::to_string(port)});
    row("get_freq through rigctld -m 2002 (Hamlib's TS-440)",
        ms_text(latencies(port, "f", 1, 10)), "its own exchange each time");
  }
  const double alone = cycle_period_ms(0);
  row("poll cycle period, no client", fixed_ratio(alone / (600 * count_ms)), "1.00x of 750 ms pauses");
  for (const int clients : {1, 4}) {
    const double period = cycle_period_ms(clients);
    const std::string what = "poll cycle, " + std::to_string(clients) +
                             (clients == 1 ? " client" : " clients") + " asking f/m/v/s 10/s";
    row(what.c_str(), alone > 0 ? fixed_ratio(period / alone) : "no cycle",
        "within 1.05x of none");
  }
}

}  // namespace tq27::bench
