#include "sim_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "answer_faults.h"

namespace tq27sim {
namespace {

constexpr Duration drop_linger = std::chrono::milliseconds(50);

}  // namespace

SimLoop::SimLoop(const SimOptions& options, RadioModel& radio, SimLog& log, int master,
                 TimePoint start)
    : options_(options),
      radio_(radio),
      log_(log),
      master_(master),
      answer_delay_(options.latency, options.jitter, options.seed),
      random_(options.seed) {
  if (options.adapter > Duration::zero()) adapter_.emplace(options.adapter, start);
  if (options.demo) demo_.emplace(start);
}

SimLoop::End SimLoop::run(const volatile std::sig_atomic_t& stop, const sigset_t& wait_mask) {
  while (stop == 0) {
    TimePoint now = Clock::now();
    write_due(now);
    if (dropping_ && line_empty()) {
      // A moment for the last bytes to reach the port's reader: a pty drops what is still
      // in flight when its master closes.
      if (!drop_at_) drop_at_ = now + drop_linger;
      if (now >= *drop_at_) {
        log_.event(now, "drop");
        return End::dropped;
      }
    }
    if (demo_ && demo_->next_due() <= now) {
      // With auto-information on, the radio tells of every change at its front panel.
      if (demo_->act(now, radio_) && radio_.state().auto_info) {
        if (commands_ > options_.faults.after) {
          answer(radio_.status_answer(), now);
        } else {
          transmitter_.send(radio_.status_answer(), now);
        }
      }
      continue;
    }

    const std::optional<TimePoint> wake = next_wake();
    timespec timeout{};
    timespec* timeout_pointer = nullptr;
    if (wake) {
      const auto wait = std::max<Duration>(*wake - now, Duration::zero());
      timeout.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
      timeout_pointer = &timeout;
    }
    pollfd line{master_, POLLIN, 0};
    const int ready = ::ppoll(&line, 1, timeout_pointer, &wait_mask);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return End::stopped;
    }
    if (ready > 0 && (line.revents & POLLIN) != 0) read_master(Clock::now());
  }
  return End::stopped;
}

std::optional<TimePoint> SimLoop::next_wake() const {
  std::optional<TimePoint> wake = transmitter_.next_due();
  if (adapter_) {
    if (const auto packet = adapter_->next_packet(); packet && (!wake || *packet < *wake)) {
      wake = packet;
    }
  }
  if (drop_at_) wake = drop_at_;
  if (demo_) wake = wake ? std::min(*wake, demo_->next_due()) : demo_->next_due();
  return wake;
}

void SimLoop::read_master(TimePoint now) {
  char buffer[4096];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got <= 0) return;
  const std::string_view chunk(buffer, static_cast<std::size_t>(got));
  log_.received(now, chunk);
  CommandSplitter::Command command;
  for (const char byte : chunk) {
    const TimePoint arrived = receiver_.arrive(now);
    if (splitter_.feed(byte, command)) handle(command, arrived);
  }
}

void SimLoop::handle(const CommandSplitter::Command& command, TimePoint arrived) {
  if (dropping_) return;  // the cable is as good as pulled
  ++commands_;
  if (options_.faults.drop_after && commands_ >= *options_.faults.drop_after) dropping_ = true;
  const bool faulty = commands_ > options_.faults.after;
  if (options_.toggle_tx && (command.text == "IF" || command.text == "if")) {
    transmitting_ = !transmitting_;
    radio_.handle(transmitting_ ? "TX" : "RX");
  }

  const Reply reply = command.overlong ? Reply{Reply::Kind::unknown, {}} : radio_.handle(command.text);
  const auto& no_answer = options_.faults.no_answer;
  if (std::find(no_answer.begin(), no_answer.end(), command.text) != no_answer.end()) return;
  std::string text;
  if (reply.kind == Reply::Kind::answer) text = reply.text;
  if (reply.kind == Reply::Kind::unknown && !options_.faults.unknown_silent) text = "?;";
  if (text.empty()) return;
  if (!faulty) {
    transmitter_.send(std::move(text), arrived + answer_delay_.next());
    return;
  }
  if (options_.faults.silent) return;

  const TimePoint ready = arrived + answer_delay_.next() + options_.faults.late;
  if (options_.faults.flood && !flooded_ && reply.kind == Reply::Kind::answer) {
    flooded_ = true;
    transmitter_.send(flood_of(text), ready, false);
    return;
  }
  answer(std::move(text), ready);
}

void SimLoop::answer(std::string text, TimePoint ready) {
  const FaultOptions& faults = options_.faults;
  if (faults.silent) return;
  if (faults.control_bytes) text = with_control_bytes(std::move(text));
  if (faults.garbage) text = garbage_like(text, random_);
  if (faults.stray) text.insert(0, 1, 'x');
  transmitter_.send(std::move(text), ready);
}

void SimLoop::write_due(TimePoint now) {
  if (adapter_) {
    pass_through_adapter(now);
    return;
  }
  const TransmitQueue::Due due = transmitter_.take_due(now);
  for (const auto& begun : due.begun) log_.sent(now, begun);
  write_to_pty(due.bytes);
}

void SimLoop::pass_through_adapter(TimePoint now) {
  // Byte by byte at the time each is off the line, so the adapter sees them as they came.
  while (const auto due = transmitter_.next_due()) {
    if (*due > now) break;
    const TransmitQueue::Due taken = transmitter_.take_due(*due);
    for (const auto& begun : taken.begun) log_.sent(now, begun);
    for (const char byte : taken.bytes) adapter_->receive(byte, *due);
  }
  write_to_pty(adapter_->take_delivered(now));
}

void SimLoop::write_to_pty(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A full slave queue (nobody reading the port): the bytes are lost, as on a real line.
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace tq27sim
