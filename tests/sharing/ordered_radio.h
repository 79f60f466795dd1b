#pragma once
// A TS-440S behind the fake port at 4800 baud, as the simulator behaves: each byte tq27 writes
// reaches it one character time after the one before; it answers "IF;", "FA;" and "FB;"
// `latency` after hearing the query, a character every character time, each answer queued
// behind the one before (it answers in the order it was asked); sets of VFO A and B, "FN" and
// "MD" change it. One query, numbered late_query from 1, is answered `late` later still. And
// the server of both protocols on it, with the line's pauses and the server's waits in fake
// time, as the sharing tests run it.

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "served_hooks.h"
#include "link/radio_line.h"
#include "net/tcp_listener.h"
#include "sharing/flrig_handler.h"
#include "sharing/rigctl_handler.h"
#include "sharing/sharing_server.h"
#include "support/fake_serial_port.h"
#include "support/status_answer.h"

namespace tq27 {

struct OrderedRadio {
  explicit OrderedRadio(testing::FakeSerial& fake) : serial(fake) {
    serial.line->byte_time = character_time;
    serial.line->respond = [this](const std::string& text) { return hear(text); };
  }

  // The commands that changed nothing the answers tell are not logged; every query is.
  std::string hear(const std::string& text) {
    if (text.size() == 14 && (text.starts_with("FA") || text.starts_with("FB"))) {
      (text[1] == 'A' ? vfo_a : vfo_b) = std::stoll(text.substr(2, 11));
    } else if (text.size() == 4 && text.starts_with("FN")) {
      function = text[2];
    } else if (text.size() == 4 && text.starts_with("MD")) {
      (function == '1' ? mode_b : mode_a) = text[2];
    } else if (text == "IF;") {
      StatusFields fields;
      fields.hz = function == '1' ? vfo_b : vfo_a;
      fields.mode = function == '1' ? mode_b : mode_a;
      fields.function = function;
      answer(if_answer(fields));
    } else if (text == "FA;" || text == "FB;") {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%011lld", text == "FA;" ? vfo_a : vfo_b);
      answer(text.substr(0, 2) + digits + ";");
    }
    return {};
  }

  // Each character of `text` reaches the receive buffer at its time, after those before.
  void answer(const std::string& text) {
    ++queries;
    const auto heard_at = serial.clock.now - serial.line->opened_at;
    auto start = std::max<std::chrono::steady_clock::duration>(heard_at + latency, free_at);
    if (queries == late_query) start += late;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto at = start + static_cast<int>(i + 1) * character_time;
      serial.line->arrivals.emplace_back(std::chrono::ceil<std::chrono::milliseconds>(at),
                                         std::string(1, text[i]));
    }
    free_at = start + static_cast<int>(text.size()) * character_time;
  }

  testing::FakeSerial& serial;
  long long vfo_a = 14'250'000;
  long long vfo_b = 7'050'000;
  char mode_a = '2';
  char mode_b = '2';
  char function = '0';
  std::chrono::milliseconds latency{5};
  int late_query = 0;
  std::chrono::milliseconds late{0};
  int queries = 0;
  std::chrono::steady_clock::duration free_at{};
};

// The line held and served by both protocols, at the main menu: serve() is the key wait.
class OrderedRadioServer {
 public:
  OrderedRadioServer() : radio(serial) {
    serial.line->keep_events = false;
    line.emplace(served_hooks(serial, server));
    line->choose_port("COM1");
    line->hold();
    rigctl.emplace(*line);
    flrig.emplace(*line);
    server.emplace(*line, loop);
    server->add_listener(rigctl_listener, *rigctl);
    server->add_listener(flrig_listener, *flrig);
    server->start();
  }

  // The key wait until `done`, or five seconds of real time.
  bool serve_until(const std::function<bool()>& done) { return keep_serving(*server, done, true); }

  testing::FakeSerial serial;
  OrderedRadio radio;
  TcpListener rigctl_listener{ListenAddress{"127.0.0.1", 0}};
  TcpListener flrig_listener{ListenAddress{"127.0.0.1", 0}};
  std::optional<RadioLine> line;
  std::optional<RigctlHandler> rigctl;
  std::optional<FlrigHandler> flrig;
  EventLoop loop{testing::fake_loop_waiter(serial.clock)};
  std::optional<SharingServer> server;
};

}  // namespace tq27
