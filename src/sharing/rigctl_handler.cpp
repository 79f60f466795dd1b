#include "sharing/rigctl_handler.h"

#include "link/messages.h"
#include "link/pause_counts.h"
#include "link/radio_access.h"
#include "rigctl/request_line.h"

namespace tq27 {
namespace {

std::string_view query_for(Vfo vfo) {
  return vfo == Vfo::a ? command::vfo_a_query : command::vfo_b_query;
}

// Answers from the latest poll; anything else needs the line.
class KnownAccess : public RadioAccess {
 public:
  KnownAccess(const RadioLine& line, RadioModelKind kind) : line_(line), kind_(kind) {}
  RadioModelKind kind() const override { return kind_; }
  std::string status_answer() override { return known(command::status_query); }
  std::string vfo_answer(Vfo vfo) override { return known(query_for(vfo)); }
  std::optional<RadioFunction> known_function() override {
    return line_.known_function(known_answer_age);
  }
  void send(std::string_view) override { throw NeedsLine(); }

 private:
  std::string known(std::string_view query) const {
    if (auto answer = line_.recent_answer(query, known_answer_age)) return *answer;
    // A client's next request, let in by the answer to its last within this boundary.
    if (auto answer = line_.answer_at_this_boundary(query)) return *answer;
    throw NeedsLine();
  }
  const RadioLine& line_;
  RadioModelKind kind_;
};

// The radio's own exchanges, at a boundary of the line; the latest poll still saves a query.
class LineAccess : public RadioAccess {
 public:
  LineAccess(RadioExchange& link, const RadioLine& line, RadioModelKind kind)
      : link_(link), line_(line), kind_(kind) {}
  RadioModelKind kind() const override { return kind_; }
  std::string status_answer() override { return ask(command::status_query); }
  std::string vfo_answer(Vfo vfo) override { return ask(query_for(vfo)); }
  std::optional<RadioFunction> known_function() override {
    return line_.known_function(known_answer_age);
  }
  void send(std::string_view command_text) override { link_.send_line(command_text); }

 private:
  std::string ask(std::string_view query) {
    if (auto answer = line_.recent_answer(query, known_answer_age)) return *answer;
    if (auto answer = line_.answer_at_this_boundary(query)) return *answer;
    link_.send_line(query);
    // At most the poll's own pause, and no longer than the answer takes to be whole.
    RadioAnswer answer = link_.take_answer_when_whole(pause_counts::status_query);
    if (answer.empty()) throw RadioNotAnswering();
    return answer;
  }
  RadioExchange& link_;
  const RadioLine& line_;
  RadioModelKind kind_;
};

ClientAnswer answer_to(std::string_view line, std::string bytes) {
  return ClientAnswer{std::move(bytes), rigctl::ends_session(line)};
}

}  // namespace

std::optional<std::string> RigctlHandler::take_request(std::string& received) {
  return rigctl::take_request_line(received);
}

std::optional<ClientAnswer> RigctlHandler::answer_now(std::string_view line) {
  KnownAccess known(line_, kind());
  try {
    return answer_to(line, rigctl::answer_line(line, known));
  } catch (const NeedsLine&) {
    return std::nullopt;
  }
}

ClientAnswer RigctlHandler::answer_with_line(std::string_view line, RadioExchange& link) {
  LineAccess radio(link, line_, kind());
  return answer_to(line, rigctl::answer_line(line, radio));
}

ClientAnswer RigctlHandler::timed_out(std::string_view line) {
  return ClientAnswer{rigctl::timed_out_line(line), false};
}

RadioModelKind RigctlHandler::kind() const {
  return receiver_only_ ? RadioModelKind::r5000 : RadioModelKind::ts440s;
}

}  // namespace tq27
