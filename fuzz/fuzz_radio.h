#pragma once
// A radio for the protocols' fuzz targets: it answers what the input made of it (or nothing,
// silent) and records what it was sent.

#include <string>
#include <string_view>
#include <vector>

#include "link/radio_access.h"

namespace tq27::fuzzing {

struct FuzzRadio : RadioAccess {
  RadioModelKind model = RadioModelKind::ts440s;
  std::string status;
  std::string vfo_a;
  std::string vfo_b;
  bool silent = false;
  std::vector<std::string> sent;

  RadioModelKind kind() const override { return model; }
  std::string status_answer() override { return answer(status); }
  std::string vfo_answer(Vfo vfo) override { return answer(vfo == Vfo::a ? vfo_a : vfo_b); }
  void send(std::string_view command) override { sent.emplace_back(command); }

 private:
  std::string answer(const std::string& text) const {
    if (silent) throw RadioNotAnswering();
    return text;
  }
};

}  // namespace tq27::fuzzing
