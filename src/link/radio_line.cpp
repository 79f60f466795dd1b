#include "link/radio_line.h"

#include <algorithm>
#include <utility>

#include "link/radio_commands.h"

namespace tq27 {
namespace {

// How often the receive buffer is looked at while a set waits for the answer to be whole.
constexpr std::chrono::microseconds answer_look{2000};

// Queued work's use of the link: a set is done once its bytes are off the line (counted at the
// line's speed, and the port's queue empty), so that its client hears it is done no sooner
// than the radio could, a client that sets faster than the line waits, and no exchange after
// it starts behind bytes still queued.
class PacedExchange final : public RadioExchange {
 public:
  explicit PacedExchange(RadioLink& link) : link_(link) {}
  void send_line(std::string_view text) override {
    link_.send_line(text);
    if (radio_never_answers(text)) link_.wait_for_output();
  }
  void settle(int count) override { link_.settle(count); }
  RadioAnswer take_waiting() override { return link_.take_waiting(); }
  RadioAnswer take_answer() override { return link_.take_answer(); }
  RadioAnswer take_answer_when_whole(int most_counts) override {
    return link_.take_answer_when_whole(most_counts);
  }
  void drain_line() override { link_.drain_line(); }
  void note_unanswered() override { link_.note_unanswered(); }
  bool radio_silent() const override { return link_.radio_silent(); }

 private:
  RadioLink& link_;
};

}  // namespace

RadioLine::RadioLine(LinkHooks hooks, PauseServer* pauses)
    : hooks_(hooks), pauses_(pauses), link_(std::move(hooks), this) {}

RadioLine::~RadioLine() { let_go(); }

RadioLine::Use RadioLine::open(int stop_bits) {
  const LineChoice choice{port_name_, stop_bits};
  if (held_ && link_.is_open()) {
    if (link_.stop_bits() != stop_bits) link_.set_stop_bits(stop_bits);
  } else {
    forget_known();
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
  link_.resynchronise(true);
  if (link_.is_open()) return;
  forget_known();
  link_.open({port_name_, 2});
}

void RadioLine::let_go() noexcept {
  held_ = false;
  link_.resynchronise(false);
  in_use_ = false;
  queued_.clear();
  sets_to_answer_.clear();
  forget_known();
  if (!link_.is_open()) return;
  if (transmitting_) {
    // A shared radio is never left transmitting: the line drains before it is closed.
    try {
      set_running_work(true);
      link_.send_line(command::receive);
    } catch (...) {
      // The line is gone; nothing more can reach the radio.
    }
    set_running_work(false);
    transmitting_ = false;
  }
  link_.close();
}

void RadioLine::queue(LineWork work) { queued_.push_back({std::move(work), {}}); }

void RadioLine::queue_set(LineWork work, SetPlan plan) {
  queued_.push_back({std::move(work), std::move(plan)});
}

void RadioLine::forget_known() {
  known_.forget();
  ++known_changes_;
}

void RadioLine::set_running_work(bool runs) {
  running_work_ = runs;
  // The boundary's answers are the work's alone.
  ++known_changes_;
}

bool RadioLine::run_queued() { return run_work(false); }

bool RadioLine::run_work(bool only_one_exchange) {
  if (running_work_ || !link_.is_open() || queued_.empty()) return false;
  set_running_work(true);
  // What was queued by now; work that this work queues waits for the next boundary, so the
  // screen's own exchanges keep their turn.
  std::size_t count = queued_.size();
  answers_.boundary_begins();
  PacedExchange paced(link_);
  try {
    while (count-- > 0 && !queued_.empty()) {
      LineWork work = std::move(queued_.front().work);
      queued_.pop_front();
      const std::uint64_t lines_before = lines_by_work_;
      work(paced);
      if (only_one_exchange && lines_by_work_ != lines_before) break;
    }
  } catch (...) {
    set_running_work(false);
    throw;
  }
  set_running_work(false);
  return true;
}

void RadioLine::before_line(std::string_view text) {
  // A screen's next command: the boundary where queued work goes first.
  if (!running_work_) {
    run_work(true);
    // The queries whose settle a set may share (hosts_sets): the status display's poll and the
    // memory queries (the status's channel, or the read-out's, whose shorter pause leaves no
    // room at 4800 baud).
    settle_query_ = hosts_sets(text) ? std::string(text) : std::string();
    whole_at_.reset();
    set_in_pause_ = false;
    sets_out_at_ = {};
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
  ++known_changes_;
}

bool RadioLine::pause(std::chrono::microseconds length,
                      const std::function<void()>& on_interrupt) {
  return pauses_ != nullptr && pauses_->serve_pause(length, on_interrupt);
}

bool RadioLine::settle_pause(std::chrono::microseconds length,
                             const std::function<void()>& on_interrupt) {
  const std::string query = std::exchange(settle_query_, {});
  if (query.empty() || pauses_ == nullptr) return pause(length, on_interrupt);
  const Clock::time_point end = now() + length;
  bool first = true;
  bool set_waits = false;  // for the boundary: the rest of the pause only serves
  for (;;) {
    const Clock::time_point at = now();
    answer_sets_out(at);
    if (at >= end) return true;
    const auto left = std::chrono::ceil<std::chrono::microseconds>(end - at);
    const bool serves_the_rest = set_waits || !set_at_front();
    auto serve_for = left;
    if (!sets_to_answer_.empty()) {
      // Until the first set sent in this pause is off the line: then its client hears.
      serve_for = std::min(serve_for, std::chrono::ceil<std::chrono::microseconds>(
                                          sets_to_answer_.front().out_at - at));
    }
    if (!serves_the_rest) {
      if (answer_is_whole(query)) {
        if (send_set_inside(end) != InPause::waits) continue;
        set_waits = true;
      } else {
        serve_for = std::min(left, answer_look);
      }
    }
    // Until a set comes to the head of the queue, while none is there.
    std::function<bool()> come_back;
    if (!set_waits && !set_at_front()) come_back = [this] { return set_at_front(); };
    // The server serves from its start on, never from within a pause: only the first serve
    // can be refused, and the link then sleeps the pause itself.
    if (!pauses_->serve_pause_until(serve_for, on_interrupt, come_back)) {
      answer_sets_out(Clock::time_point::max());
      return !first;
    }
    first = false;
    // Served to its end, with no set to come back for.
    if (serve_for == left && (set_waits || !set_at_front())) {
      answer_sets_out(Clock::time_point::max());
      return true;
    }
  }
}

void RadioLine::answer_sets_out(Clock::time_point at) {
  while (!sets_to_answer_.empty() && sets_to_answer_.front().out_at <= at) {
    std::function<void()> sent = std::move(sets_to_answer_.front().sent);
    sets_to_answer_.pop_front();
    if (sent) sent();
  }
}

bool RadioLine::set_at_front() const {
  return !running_work_ && !queued_.empty() && queued_.front().plan != nullptr;
}

bool RadioLine::answer_is_whole(std::string_view query) {
  const RadioAnswer& so_far = link_.answer_so_far();
  const bool whole = has_prefix(so_far, query) && so_far.back() == ';';
  if (whole && !whole_at_) whole_at_ = now();
  return whole;
}

RadioLine::InPause RadioLine::send_set_inside(Clock::time_point pause_end) {
  std::optional<PlannedSets> planned = queued_.front().plan();
  if (!planned) return InPause::waits;
  if (planned->lines.empty()) {
    queued_.pop_front();
    return InPause::dropped;
  }
  std::size_t characters = 0;
  for (const std::string& line : planned->lines) {
    if (!radio_never_answers(line)) return InPause::waits;
    characters += line.size() + 1;  // and byte 13
  }
  // After the sets already written in this pause have left.
  const Clock::time_point starts = std::max(now(), sets_out_at_);
  const Clock::time_point out_at = starts + static_cast<int>(characters) * character_time;
  if (out_at + set_margin > pause_end) return InPause::waits;
  sets_out_at_ = out_at;
  queued_.pop_front();
  set_running_work(true);
  try {
    if (planned->starting) planned->starting();
    for (const std::string& line : planned->lines) link_.send_set_beside(line);
  } catch (...) {
    set_running_work(false);
    throw;
  }
  set_running_work(false);
  set_in_pause_ = true;
  // Its client hears once its bytes are off the line (out_at + set_margin is within the pause).
  sets_to_answer_.push_back({out_at, std::move(planned->sent)});
  return InPause::sent;
}

void RadioLine::after_answer(std::string_view text, const RadioAnswer& answer) {
  // A screen's answer that waited in its pause while a set went out tells of the radio before
  // the set: not the latest word, and no more than the set on what the set changed.
  const bool asked_before_set = set_in_pause_ && !running_work_;
  if (!running_work_) set_in_pause_ = false;
  const Clock::time_point at = now();
  // Within one boundary the clients' reads share what the first of them asked.
  if (!asked_before_set) answers_.answer_taken(text, answer, at, running_work_);
  if (asked_before_set && whole_at_) {
    known_.answer_taken_before_sets(text, answer, *whole_at_);
  } else {
    known_.answer_taken(text, answer, at);
  }
  ++known_changes_;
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
