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
    : options_(options), radio_(radio), log_(log), master_(master) {
  if (options.demo) demo_.emplace(start);
}

SimLoop::End SimLoop::run(const volatile std::sig_atomic_t& stop, const sigset_t& wait_mask) {
  while (stop == 0) {
    TimePoint now = Clock::now();
    write_due(now);
    if (dropping_ && transmitter_.empty()) {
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

    std::optional<TimePoint> wake = transmitter_.next_due();
    if (drop_at_) wake = drop_at_;
    if (demo_) wake = wake ? std::min(*wake, demo_->next_due()) : demo_->next_due();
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
  std::string text;
  if (reply.kind == Reply::Kind::answer) text = reply.text;
  if (reply.kind == Reply::Kind::unknown && !options_.faults.unknown_silent) text = "?;";
  if (text.empty()) return;
  if (!faulty) {
    transmitter_.send(std::move(text), arrived + options_.latency);
    return;
  }
  if (options_.faults.silent) return;

  const TimePoint ready = arrived + options_.latency + options_.faults.late;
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
  const TransmitQueue::Due due = transmitter_.take_due(now);
  for (const auto& begun : due.begun) log_.sent(now, begun);
  std::size_t done = 0;
  while (done < due.bytes.size()) {
    const ssize_t wrote = ::write(master_, due.bytes.data() + done, due.bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A full slave queue (nobody reading the port): the bytes are lost, as on a real line.
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace tq27sim
