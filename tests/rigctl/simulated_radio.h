#pragma once
// The simulator's own radio behind the protocol, without a line: sets change what the reads
// give, as on the real radio.

#include <string>
#include <string_view>
#include <vector>

#include "link/radio_access.h"
#include "radio_model.h"

namespace tq27::rigctl {

class SimulatedRadio : public RadioAccess {
 public:
  explicit SimulatedRadio(RadioModelKind kind)
      : kind_(kind), model_(kind == RadioModelKind::r5000 ? tq27sim::Model::r5000
                                                          : tq27sim::Model::ts440) {}
  RadioModelKind kind() const override { return kind_; }
  std::string status_answer() override { return model_.handle("IF").text; }
  std::string vfo_answer(Vfo vfo) override { return model_.handle(vfo == Vfo::a ? "FA" : "FB").text; }
  void send(std::string_view command) override {
    sent.emplace_back(command);
    model_.handle(command.substr(0, command.find(';')));
  }
  std::vector<std::string> sent;

 private:
  RadioModelKind kind_;
  tq27sim::RadioModel model_;
};

}  // namespace tq27::rigctl
