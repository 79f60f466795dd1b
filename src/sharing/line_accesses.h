#pragma once
// The radio as the network protocols see it, two ways: from what the line already knows (the
// latest poll; anything else throws NeedsLine), and with the radio's own exchanges at a
// boundary of the line (where the latest poll still saves a query).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/radio_access.h"
#include "link/radio_exchange.h"
#include "link/radio_line.h"
#include "sharing/client_protocol.h"
#include "sharing/fresh_reads.h"

namespace tq27 {

// The status display polls every ~0.8 s; an answer younger than a cycle is as good as asking.
inline constexpr std::chrono::milliseconds known_answer_age{1000};

// Asks the radio `query` ("IF;", "FA;", "FB;") with an exchange of its own, whatever is known,
// taking the answer as soon as it is whole; empty when the radio is silent.
RadioAnswer ask_radio(RadioExchange& link, std::string_view query);

// Both accesses below tell `reads` (when given) each status query a request reads, so that the
// server keeps those answers fresh while the line is free.

// "FN n" and "MD n": the commands that switch what the radio is on.
bool switches_vfo_or_mode(std::string_view command_text);

// Every access below refuses (SwitchRefused) a command that switches the VFO or the mode when
// it is made for a client while another keys the transmitter (switching_refused).

class KnownAccess : public RadioAccess {
 public:
  KnownAccess(const RadioLine& line, RadioModelKind kind, FreshReads* reads = nullptr,
              bool switching_refused = false)
      : line_(line), kind_(kind), reads_(reads), switching_refused_(switching_refused) {}
  RadioModelKind kind() const override { return kind_; }
  std::string status_answer() override;
  std::string vfo_answer(Vfo vfo) override;
  std::optional<RadioFunction> known_function() override {
    return line_.known_function(known_answer_age);
  }
  std::optional<char> known_mode(Vfo vfo) override { return line_.known_mode(function_of(vfo)); }
  void send(std::string_view command_text) override;

 private:
  std::string known(std::string_view query) const;
  const RadioLine& line_;
  RadioModelKind kind_;
  FreshReads* reads_;
  bool switching_refused_;
};

class LineAccess : public RadioAccess {
 public:
  LineAccess(RadioExchange& link, const RadioLine& line, RadioModelKind kind,
             FreshReads* reads = nullptr, bool switching_refused = false)
      : link_(link), line_(line), kind_(kind), reads_(reads),
        switching_refused_(switching_refused) {}
  RadioModelKind kind() const override { return kind_; }
  std::string status_answer() override;
  std::string vfo_answer(Vfo vfo) override;
  std::optional<RadioFunction> known_function() override {
    return line_.known_function(known_answer_age);
  }
  std::optional<char> known_mode(Vfo vfo) override { return line_.known_mode(function_of(vfo)); }
  void send(std::string_view command_text) override;

 private:
  std::string ask(std::string_view query);
  RadioExchange& link_;
  const RadioLine& line_;
  RadioModelKind kind_;
  FreshReads* reads_;
  bool switching_refused_;
};

// A dry run of a request that may only set: reads (the known function too) come from what is
// known, as KnownAccess, and only before the first set, since a set makes them old; the sets
// are written down, not sent. Anything else throws NeedsLine.
class SetPlanAccess : public RadioAccess {
 public:
  SetPlanAccess(const RadioLine& line, RadioModelKind kind, bool switching_refused = false)
      : known_(line, kind), switching_refused_(switching_refused) {}
  RadioModelKind kind() const override { return known_.kind(); }
  std::string status_answer() override;
  std::string vfo_answer(Vfo vfo) override;
  std::optional<RadioFunction> known_function() override;
  std::optional<char> known_mode(Vfo vfo) override;
  void send(std::string_view command_text) override;
  // The lines sent, when every one of them is a set the radio never answers.
  std::optional<std::vector<std::string>> planned() const;

 private:
  void before_read() const;
  KnownAccess known_;
  bool switching_refused_;
  std::vector<std::string> lines_;
};

// What a protocol knows of the radio: which one it is, and the run's line, whose latest poll
// answers reads and saves a client's own exchange a query.
class LineHandler : public ClientProtocol {
 public:
  explicit LineHandler(const RadioLine& line) : line_(line) {}
  void set_receiver_only(bool receiver_only) { receiver_only_ = receiver_only; }
  void tell_reads_to(FreshReads& reads) override { reads_ = &reads; }
  void another_client_keys(bool keys) override { another_keys_ = keys; }

 protected:
  RadioModelKind kind() const {
    return receiver_only_ ? RadioModelKind::r5000 : RadioModelKind::ts440s;
  }
  KnownAccess known_access() const { return KnownAccess(line_, kind(), reads_, another_keys_); }
  LineAccess line_access(RadioExchange& link) const {
    return LineAccess(link, line_, kind(), reads_, another_keys_);
  }
  // ClientProtocol::plan_sets by a dry run of `answer` (the protocol's answer to its request
  // on a RadioAccess) on a SetPlanAccess.
  template <typename AnswerOn>
  std::optional<PlannedRequest> planned_with(const AnswerOn& answer) const {
    SetPlanAccess plan(line_, kind(), another_keys_);
    try {
      ClientAnswer answered = answer(plan);
      std::optional<std::vector<std::string>> lines = plan.planned();
      if (!lines) return std::nullopt;
      return PlannedRequest{std::move(*lines), std::move(answered)};
    } catch (const NeedsLine&) {
      return std::nullopt;
    }
  }

 private:
  const RadioLine& line_;
  bool receiver_only_ = false;
  FreshReads* reads_ = nullptr;
  bool another_keys_ = false;
};

}  // namespace tq27
