#pragma once
// A program beside tq27 polling on its own kept-alive connection ten times a second until it
// is stopped (a logger, a digital-mode program): it writes its request, reads until the answer
// is whole, and counts the answers. For the servers' end-to-end tests of either protocol.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/waiting_peer.h"

namespace tq27::e2e {

class PollingClient {
 public:
  // The answer to `request` is whole once `answer_end` has come `ends` times.
  PollingClient(int port, std::string request, std::string answer_end, int ends = 1)
      : request_(std::move(request)),
        answer_end_(std::move(answer_end)),
        ends_(ends),
        thread_([this, port] { run(port); }) {}
  ~PollingClient() {
    stop_ = true;
    thread_.join();
  }
  PollingClient(const PollingClient&) = delete;
  PollingClient& operator=(const PollingClient&) = delete;
  // Whole answers so far.
  int answers() const { return answers_; }
  // Those of them that held no error ("RPRT -n" or an XML-RPC fault).
  int good_answers() const { return good_answers_; }

 private:
  void run(int port) {
    // An answer that is not whole within its patience ends the polling.
    testing::WaitingPeer client(port);
    if (!client.connected()) return;
    while (!stop_) {
      const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
      if (!client.send(request_)) break;
      std::string answer;
      int ends = 0;
      for (; ends < ends_; ++ends) {
        const std::optional<std::string> part = client.through(answer_end_);
        if (!part) break;
        answer += *part;
      }
      if (ends < ends_) break;
      ++answers_;
      if (answer.find("RPRT -") == std::string::npos &&
          answer.find("<fault>") == std::string::npos) {
        ++good_answers_;
      }
      std::this_thread::sleep_until(next);
    }
  }

  const std::string request_;
  const std::string answer_end_;
  const int ends_;
  std::atomic<bool> stop_{false};
  std::atomic<int> answers_{0};
  std::atomic<int> good_answers_{0};
  std::thread thread_;
};

}  // namespace tq27::e2e
