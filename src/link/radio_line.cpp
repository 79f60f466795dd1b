#include "link/radio_line.h"

#include <utility>

#include "link/messages.h"

namespace tq27 {

RadioLine::RadioLine(LinkHooks hooks, PauseServer* pauses)
    : hooks_(hooks), pauses_(pauses), link_(std::move(hooks), this) {}

RadioLine::~RadioLine() { let_go(); }

RadioLine::Use RadioLine::open(int stop_bits) {
  const LineChoice choice{port_name_, stop_bits};
  if (held_ && link_.is_open()) {
    if (link_.stop_bits() != stop_bits) link_.set_stop_bits(stop_bits);
  } else {
    known_.forget();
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
  if (link_.is_open()) return;
  known_.forget();
  link_.open({port_name_, 2});
}

void RadioLine::let_go() noexcept {
  held_ = false;
  in_use_ = false;
  queued_.clear();
  known_.forget();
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

bool RadioLine::run_queued() { return run_work(false); }

bool RadioLine::run_work(bool only_one_exchange) {
  if (running_work_ || !link_.is_open() || queued_.empty()) return false;
  running_work_ = true;
  // What was queued by now; work that this work queues waits for the next boundary, so the
  // screen's own exchanges keep their turn.
  std::size_t count = queued_.size();
  answers_.boundary_begins();
  try {
    while (count-- > 0 && !queued_.empty()) {
      LineWork work = std::move(queued_.front());
      queued_.pop_front();
      const std::uint64_t lines_before = lines_by_work_;
      work(link_);
      if (only_one_exchange && lines_by_work_ != lines_before) break;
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
  if (!running_work_) {
    run_work(true);
  } else {
    ++lines_by_work_;
  }
  if (text == command::transmit) {
    transmitting_ = true;
    ++times_keyed_;
  }
  if (text == command::receive) transmitting_ = false;
  answers_.line_sent(text);
  known_.line_sent(text, now());
}

bool RadioLine::pause(std::chrono::microseconds length,
                      const std::function<void()>& on_interrupt) {
  return pauses_ != nullptr && pauses_->serve_pause(length, on_interrupt);
}

void RadioLine::after_answer(std::string_view text, const RadioAnswer& answer) {
  // Within one boundary the clients' reads share what the first of them asked.
  answers_.answer_taken(text, answer, now(), running_work_);
  known_.answer_taken(text, answer, now());
}

std::optional<RadioAnswer> RadioLine::answer_at_this_boundary(std::string_view query) const {
  if (!running_work_) return std::nullopt;
  return answers_.boundarys_answer(query);
}

std::optional<RadioAnswer> RadioLine::recent_answer(std::string_view query,
                                                    Clock::duration max_age) const {
  return answers_.latest_answer(query, max_age, now());
}

}  // namespace tq27
