#pragma once
// The RadioAccess seam faked for the network protocols' tests: answers as set, records what it
// was sent, and fails on request the way a silent radio or the server's answer-from-the-poll
// access does.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/radio_access.h"
#include "support/status_answer.h"

namespace tq27 {

struct FakeRadioAccess : RadioAccess {
  enum class Failure { none, silent, needs_line };

  RadioModelKind model = RadioModelKind::ts440s;
  std::string status = if_answer({});
  std::string vfo_a = "FA00014250000;";
  std::string vfo_b = "FB00007050000;";
  // When set, the status the radio gives on its other VFO: an "FN" goes over to it, the next
  // back.
  std::string other_vfo_status;
  // What the server knows of the radio's function without asking.
  std::optional<RadioFunction> known;
  // The mode last seen or set on each VFO, as the server knows it.
  std::optional<char> known_mode_a;
  std::optional<char> known_mode_b;
  Failure reads_fail = Failure::none;
  Failure sends_fail = Failure::none;

  std::vector<std::string> asked;  // "IF;", "FA;", "FB;" in order
  std::vector<std::string> sent;
  std::vector<std::string> line;  // both, in the order they went to the radio

  RadioModelKind kind() const override { return model; }
  std::string status_answer() override { return read("IF;", status); }
  std::string vfo_answer(Vfo vfo) override {
    return vfo == Vfo::a ? read("FA;", vfo_a) : read("FB;", vfo_b);
  }
  std::optional<RadioFunction> known_function() override { return known; }
  std::optional<char> known_mode(Vfo vfo) override {
    return vfo == Vfo::a ? known_mode_a : known_mode_b;
  }
  void send(std::string_view command) override {
    fail(sends_fail);
    sent.emplace_back(command);
    line.emplace_back(command);
    if (command.substr(0, 2) == "FN" && !other_vfo_status.empty()) std::swap(status, other_vfo_status);
  }

 private:
  std::string read(const char* query, const std::string& answer) {
    fail(reads_fail);
    asked.emplace_back(query);
    line.emplace_back(query);
    return answer;
  }
  static void fail(Failure failure) {
    if (failure == Failure::silent) throw RadioNotAnswering();
    if (failure == Failure::needs_line) throw NeedsLine();
  }
};

}  // namespace tq27
