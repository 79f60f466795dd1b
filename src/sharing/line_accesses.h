#pragma once
// The radio as the network protocols see it, two ways: from what the line already knows (the
// latest poll, with the sets a request only sends written down; anything else throws
// NeedsLine), and with the radio's own exchanges at a boundary of the line (where the latest
// poll still saves a query).

#include <chrono>
#include <cstdint>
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

// The radio from what is known, for a request's first look and its plan: reads come from what
// the line knows (its latest poll, the boundary's answers), and only before the first set, since
// a set makes them old; sets the radio never answers are written down, not sent. Anything else
// throws NeedsLine.
class KnownAccess : public RadioAccess {
 public:
  KnownAccess(const RadioLine& line, RadioModel kind, FreshReads* reads = nullptr,
              bool switching_refused = false)
      : line_(line), kind_(kind), reads_(reads), switching_refused_(switching_refused) {}
  RadioModel kind() const override { return kind_; }
  std::string status_answer() override;
  std::string vfo_answer(Vfo vfo) override;
  std::optional<RadioFunction> known_function() override;
  std::optional<char> known_mode(Vfo vfo) override;
  void send(std::string_view command_text) override;
  // The sets written down, in order; none when the request only read.
  const std::vector<std::string>& planned() const { return lines_; }
  // Until when what was read stays known, while the line's known_changes stands.
  RadioLine::Clock::time_point known_until() const { return known_until_; }

 private:
  std::string known(std::string_view query);
  void before_read() const;
  void known_until(std::optional<RadioLine::Clock::time_point> until);
  const RadioLine& line_;
  RadioModel kind_;
  FreshReads* reads_;
  bool switching_refused_;
  std::vector<std::string> lines_;
  RadioLine::Clock::time_point known_until_ = RadioLine::Clock::time_point::max();
};

class LineAccess : public RadioAccess {
 public:
  LineAccess(RadioExchange& link, const RadioLine& line, RadioModel kind,
             FreshReads* reads = nullptr, bool switching_refused = false)
      : link_(link), line_(line), kind_(kind), reads_(reads),
        switching_refused_(switching_refused) {}
  RadioModel kind() const override { return kind_; }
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
  RadioModel kind_;
  FreshReads* reads_;
  bool switching_refused_;
};

// What a protocol knows of the radio: which one it is, and the run's line, whose latest poll
// answers reads and saves a client's own exchange a query.
class LineHandler : public ClientProtocol {
 public:
  explicit LineHandler(const RadioLine& line) : line_(line) {}
  void set_model(RadioModel model) { model_ = model; }
  void tell_reads_to(FreshReads& reads) override { reads_ = &reads; }
  void another_client_keys(bool keys) override { another_keys_ = keys; }
  // Nothing the plan read has changed: the line's known status, the age of what it read, the
  // transmitter's keying by another client.
  bool plan_holds(const PlannedRequest& planned) const override;

 protected:
  RadioModel kind() const { return model_; }
  LineAccess line_access(RadioExchange& link) const {
    return LineAccess(link, line_, kind(), reads_, another_keys_);
  }
  // ClientProtocol::first_look by `answer` (the protocol's answer to its request on a
  // RadioAccess) on a KnownAccess that tells the record of reads.
  template <typename AnswerOn>
  FirstLook first_look_with(const AnswerOn& answer) const {
    return look(answer, reads_);
  }
  // ClientProtocol::plan_sets alike, telling nothing.
  template <typename AnswerOn>
  std::optional<PlannedRequest> planned_with(const AnswerOn& answer) const {
    return look(answer, nullptr).planned;
  }

 private:
  template <typename AnswerOn>
  FirstLook look(const AnswerOn& answer, FreshReads* reads) const {
    KnownAccess known(line_, kind(), reads, another_keys_);
    const std::uint64_t known_changes = line_.known_changes();
    try {
      ClientAnswer answered = answer(known);
      if (known.planned().empty()) return FirstLook{std::move(answered), std::nullopt};
      return FirstLook{std::nullopt,
                       PlannedRequest{known.planned(), std::move(answered),
                                      {known_changes, known.known_until(), another_keys_}}};
    } catch (const NeedsLine&) {
      return FirstLook{};
    }
  }

 private:
  const RadioLine& line_;
  RadioModel model_ = RadioModel::ts440s;
  FreshReads* reads_ = nullptr;
  bool another_keys_ = false;
};

}  // namespace tq27
