#pragma once
// The radio as the network protocols see it, two ways: from what the line already knows (the
// latest poll; anything else throws NeedsLine), and with the radio's own exchanges at a
// boundary of the line (where the latest poll still saves a query).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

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

class KnownAccess : public RadioAccess {
 public:
  KnownAccess(const RadioLine& line, RadioModelKind kind, FreshReads* reads = nullptr)
      : line_(line), kind_(kind), reads_(reads) {}
  RadioModelKind kind() const override { return kind_; }
  std::string status_answer() override;
  std::string vfo_answer(Vfo vfo) override;
  std::optional<RadioFunction> known_function() override {
    return line_.known_function(known_answer_age);
  }
  void send(std::string_view) override { throw NeedsLine(); }

 private:
  std::string known(std::string_view query) const;
  const RadioLine& line_;
  RadioModelKind kind_;
  FreshReads* reads_;
};

class LineAccess : public RadioAccess {
 public:
  LineAccess(RadioExchange& link, const RadioLine& line, RadioModelKind kind,
             FreshReads* reads = nullptr)
      : link_(link), line_(line), kind_(kind), reads_(reads) {}
  RadioModelKind kind() const override { return kind_; }
  std::string status_answer() override;
  std::string vfo_answer(Vfo vfo) override;
  std::optional<RadioFunction> known_function() override {
    return line_.known_function(known_answer_age);
  }
  void send(std::string_view command_text) override { link_.send_line(command_text); }

 private:
  std::string ask(std::string_view query);
  RadioExchange& link_;
  const RadioLine& line_;
  RadioModelKind kind_;
  FreshReads* reads_;
};

// What a protocol knows of the radio: which one it is, and the run's line, whose latest poll
// answers reads and saves a client's own exchange a query.
class LineHandler : public ClientProtocol {
 public:
  explicit LineHandler(const RadioLine& line) : line_(line) {}
  void set_receiver_only(bool receiver_only) { receiver_only_ = receiver_only; }
  void tell_reads_to(FreshReads& reads) override { reads_ = &reads; }

 protected:
  RadioModelKind kind() const {
    return receiver_only_ ? RadioModelKind::r5000 : RadioModelKind::ts440s;
  }
  KnownAccess known_access() const { return KnownAccess(line_, kind(), reads_); }
  LineAccess line_access(RadioExchange& link) const {
    return LineAccess(link, line_, kind(), reads_);
  }

 private:
  const RadioLine& line_;
  bool receiver_only_ = false;
  FreshReads* reads_ = nullptr;
};

}  // namespace tq27
