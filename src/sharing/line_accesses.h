#pragma once
// The radio as the network protocols see it, two ways: from what the line already knows (the
// latest poll; anything else throws NeedsLine), and with the radio's own exchanges at a
// boundary of the line (where the latest poll still saves a query).

#include <chrono>
#include <string>
#include <string_view>

#include "link/radio_access.h"
#include "link/radio_line.h"
#include "link/radio_link.h"
#include "sharing/request_handler.h"

namespace tq27 {

// The status display polls every ~0.8 s; an answer younger than a cycle is as good as asking.
inline constexpr std::chrono::milliseconds known_answer_age{1000};

class KnownAccess : public RadioAccess {
 public:
  KnownAccess(const RadioLine& line, RadioModelKind kind) : line_(line), kind_(kind) {}
  RadioModelKind kind() const override { return kind_; }
  std::string status_answer() override;
  std::string vfo_answer(Vfo vfo) override;
  void send(std::string_view) override { throw NeedsLine(); }

 private:
  std::string known(std::string_view query) const;
  const RadioLine& line_;
  RadioModelKind kind_;
};

class LineAccess : public RadioAccess {
 public:
  LineAccess(RadioLink& link, const RadioLine* line, RadioModelKind kind)
      : link_(link), line_(line), kind_(kind) {}
  RadioModelKind kind() const override { return kind_; }
  std::string status_answer() override;
  std::string vfo_answer(Vfo vfo) override;
  void send(std::string_view command_text) override { link_.send_line(command_text); }

 private:
  std::string ask(std::string_view query);
  RadioLink& link_;
  const RadioLine* line_;
  RadioModelKind kind_;
};

// What a protocol's handler knows of the radio: which one it is, and the run's line, whose
// latest poll also saves a client's own exchange a query.
class LineHandler : public RequestHandler {
 public:
  void set_receiver_only(bool receiver_only) { receiver_only_ = receiver_only; }
  void use_line(const RadioLine* line) { line_ = line; }

 protected:
  RadioModelKind kind() const {
    return receiver_only_ ? RadioModelKind::r5000 : RadioModelKind::ts440s;
  }
  KnownAccess known_access(const RadioLine& line) const { return KnownAccess(line, kind()); }
  LineAccess line_access(RadioLink& link) const { return LineAccess(link, line_, kind()); }

 private:
  bool receiver_only_ = false;
  const RadioLine* line_ = nullptr;
};

}  // namespace tq27
