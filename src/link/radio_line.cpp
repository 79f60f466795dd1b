#include "link/radio_line.h"

#include <algorithm>
#include <utility>

#include "link/messages.h"

namespace tq27 {
namespace {

constexpr std::string_view queries_heard[] = {"IF;", "FA;", "FB;"};

bool is_heard_query(std::string_view text) {
  return std::find(std::begin(queries_heard), std::end(queries_heard), text) !=
         std::end(queries_heard);
}

// Lines that only ask: the identification and the memory queries change nothing the status
// answers tell.
bool only_asks(std::string_view text) {
  return is_heard_query(text) || text == command::identification || text.starts_with("MR");
}

LinkHooks with_line_hooks(LinkHooks hooks, RadioLine& line,
                          void (RadioLine::*before)(std::string_view),
                          void (RadioLine::*after)(std::string_view, const RadioAnswer&)) {
  hooks.before_line = [&line, before](std::string_view text) { (line.*before)(text); };
  hooks.after_answer = [&line, after](std::string_view text, const RadioAnswer& answer) {
    (line.*after)(text, answer);
  };
  return hooks;
}

}  // namespace

RadioLine::RadioLine(LinkHooks hooks)
    : hooks_(hooks),
      link_(with_line_hooks(std::move(hooks), *this, &RadioLine::before_line,
                            &RadioLine::after_answer)) {}

RadioLine::~RadioLine() { let_go(); }

RadioLine::Use RadioLine::open(int stop_bits) {
  const LineChoice choice{port_name_, stop_bits};
  if (held_ && link_.is_open()) {
    if (link_.stop_bits() != stop_bits) link_.set_stop_bits(stop_bits);
  } else {
    link_.open(choice);
  }
  in_use_ = true;
  return Use(this);
}

void RadioLine::Use::close() noexcept {
  if (line_ == nullptr) return;
  RadioLine* line = line_;
  line_ = nullptr;
  line->release_use();
}

void RadioLine::release_use() noexcept {
  if (!in_use_) return;
  in_use_ = false;
  if (!held_) {
    link_.close();
    return;
  }
  try {
    if (link_.is_open() && link_.stop_bits() != 2) link_.set_stop_bits(2);
  } catch (...) {
    // A line that failed here fails again at its next exchange, where it is reported.
  }
}

void RadioLine::hold() {
  held_ = true;
  if (!link_.is_open()) link_.open({port_name_, 2});
}

void RadioLine::let_go() noexcept {
  held_ = false;
  in_use_ = false;
  queued_.clear();
  if (!link_.is_open()) return;
  if (transmitting_) {
    // A shared radio is never left transmitting: the line drains before it is closed.
    try {
      running_work_ = true;
      link_.send_line(command::receive);
    } catch (...) {
      // The line is gone; nothing more can reach the radio.
    }
    running_work_ = false;
    transmitting_ = false;
  }
  link_.close();
}

void RadioLine::queue(LineWork work) { queued_.push_back(std::move(work)); }

bool RadioLine::run_queued() {
  if (running_work_ || !link_.is_open() || queued_.empty()) return false;
  running_work_ = true;
  // What was queued by now; work that this work queues waits for the next boundary, so the
  // screen's own exchanges keep their turn.
  std::size_t count = queued_.size();
  heard_at_boundary_.clear();
  try {
    while (count-- > 0 && !queued_.empty()) {
      LineWork work = std::move(queued_.front());
      queued_.pop_front();
      work(link_);
    }
  } catch (...) {
    running_work_ = false;
    throw;
  }
  running_work_ = false;
  return true;
}

void RadioLine::before_line(std::string_view text) {
  // A screen's next command: the boundary where queued work goes first.
  if (!running_work_) run_queued();
  if (text == command::transmit) {
    transmitting_ = true;
    ++times_keyed_;
  }
  if (text == command::receive) transmitting_ = false;
  if (!only_asks(text)) {
    heard_.clear();
    heard_at_boundary_.clear();
  }
}

void RadioLine::after_answer(std::string_view text, const RadioAnswer& answer) {
  if (!is_heard_query(text)) return;
  // Only a screen's own polls are kept for later: a client's read elsewhere (at the menu, say)
  // is its own exchange, so a change at the radio's front panel is never missed. Within one
  // boundary, though, the clients' reads share what the first of them asked.
  std::deque<Heard>& kept = running_work_ ? heard_at_boundary_ : heard_;
  std::erase_if(kept, [text](const Heard& heard) { return heard.query == text; });
  if (has_prefix(answer, text) && answer.back() == ';') {
    kept.push_back({std::string(text), answer, now()});
  }
}

std::optional<RadioAnswer> RadioLine::answer_at_this_boundary(std::string_view query) const {
  if (!running_work_) return std::nullopt;
  for (const Heard& heard : heard_at_boundary_) {
    if (heard.query == query) return heard.answer;
  }
  return std::nullopt;
}

std::optional<RadioAnswer> RadioLine::recent_answer(std::string_view query,
                                                    Clock::duration max_age) const {
  for (const Heard& heard : heard_) {
    if (heard.query == query && now() - heard.at <= max_age) return heard.answer;
  }
  return std::nullopt;
}

}  // namespace tq27
