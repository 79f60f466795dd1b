#include "simulated_line.h"

#include <algorithm>

#include "answer_faults.h"

namespace tq27::simulation {
namespace {

// 4800 baud: a start bit, eight data bits and the stop bits.
constexpr Duration bit_time = std::chrono::nanoseconds(1'000'000'000 / 4800);

class SimulatedPort : public SerialPort {
 public:
  explicit SimulatedPort(SimulatedLine& line) : line_(line) {}
  std::size_t write(std::string_view bytes) override { return line_.write(bytes); }
  int bytes_waiting() override { return line_.bytes_waiting(); }
  std::string read(int count) override { return line_.read(count); }
  std::optional<ModemLines> modem_lines() override { return ModemLines{}; }
  void set_dtr_rts(bool) override {}
  bool receive_errors() override { return false; }
  void discard_input() override { line_.discard_input(); }
  bool drain(int timeout_ms) override { return line_.drain(timeout_ms); }
  void set_stop_bits(int stop_bits) override { line_.set_stop_bits(stop_bits); }

 private:
  SimulatedLine& line_;
};

}  // namespace

SimulatedLine::SimulatedLine(World& world, RadioProfile profile, std::uint64_t seed)
    : world_(world), profile_(std::move(profile)), random_(seed), started_(world.now()) {
  if (profile_.usb_timer) adapter_.emplace(*profile_.usb_timer, started_);
  output_done_ = started_;
  radio_free_ = started_;
}

std::unique_ptr<SerialPort> SimulatedLine::open_port(const LineSettings& settings) {
  stop_bits_ = settings.stop_bits;
  return std::make_unique<SimulatedPort>(*this);
}

Duration SimulatedLine::character_time() const { return bit_time * (9 + stop_bits_); }

bool SimulatedLine::silent_at(TimePoint at) const {
  return profile_.silent_from && at >= started_ + *profile_.silent_from &&
         at < started_ + *profile_.silent_from + profile_.silent_for;
}

std::size_t SimulatedLine::write(std::string_view bytes) {
  run_to_now();
  // A tty's transmit buffer holds 4096 bytes.
  const std::size_t room = 4096 - std::min<std::size_t>(4096, outgoing_.size());
  const std::size_t taken = std::min(room, bytes.size());
  TimePoint at = std::max(world_.now(), output_done_);
  for (std::size_t i = 0; i < taken; ++i) {
    at += character_time();
    outgoing_.push_back({bytes[i], at});
  }
  output_done_ = at;
  return taken;
}

void SimulatedLine::run_to_now() {
  const TimePoint now = world_.now();
  // The radio hears what reached it, in order; what it sends is queued as it is heard.
  while (!outgoing_.empty() && outgoing_.front().at <= now) {
    const Timed sent = outgoing_.front();
    outgoing_.pop_front();
    tq27sim::CommandSplitter::Command command;
    if (splitter_.feed(sent.byte, command)) {
      radio_hears(command.overlong ? std::string("?") : command.text, sent.at);
    }
  }
  while (!incoming_.empty() && incoming_.front().at <= now) {
    if (adapter_) {
      adapter_->receive(incoming_.front().byte, incoming_.front().at);
    } else {
      received_ += incoming_.front().byte;
    }
    incoming_.pop_front();
  }
  if (adapter_) received_ += adapter_->take_delivered(now);
}

void SimulatedLine::radio_hears(const std::string& command, TimePoint at) {
  if (silent_at(at)) {
    heard_.push_back({at, command, radio_.state(), true});
    return;
  }
  const tq27sim::Reply reply = radio_.handle(command);
  heard_.push_back({at, command, radio_.state()});
  if (reply.kind == tq27sim::Reply::Kind::none) return;
  answer(command, reply.kind == tq27sim::Reply::Kind::answer ? reply.text : "?;", at);
}

void SimulatedLine::answer(const std::string& query, std::string text, TimePoint at) {
  Duration delay = profile_.latency;
  if (profile_.jitter > Duration::zero()) {
    delay += Duration(std::uniform_int_distribution<Duration::rep>(0, profile_.jitter.count())(
        random_));
  }
  if (profile_.late_from && !late_done_ && at >= started_ + *profile_.late_from) {
    late_done_ = true;
    delay += profile_.late_by;
  }
  if (profile_.lost > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < profile_.lost) {
    return;
  }
  SentAnswer sent{at, query, text, false, radio_.state()};
  if (profile_.garbled_from && !garbled_done_ && at >= started_ + *profile_.garbled_from) {
    garbled_done_ = true;
    std::mt19937 garble(static_cast<std::uint32_t>(random_()));
    sent.text = tq27sim::garbage_like(text, garble);
    sent.garbled = true;
  }
  TimePoint byte_at = std::max(at + delay, radio_free_);
  for (char byte : sent.text) {
    byte_at += character_time();
    incoming_.push_back({byte, byte_at});
  }
  radio_free_ = byte_at;
  answers_.push_back(std::move(sent));
}

int SimulatedLine::bytes_waiting() {
  run_to_now();
  return static_cast<int>(received_.size());
}

std::string SimulatedLine::read(int count) {
  run_to_now();
  const std::size_t taken =
      std::min<std::size_t>(received_.size(), static_cast<std::size_t>(count));
  std::string bytes = received_.substr(0, taken);
  received_.erase(0, taken);
  return bytes;
}

void SimulatedLine::discard_input() {
  run_to_now();
  received_.clear();
}

bool SimulatedLine::drain(int timeout_ms) {
  const TimePoint limit = world_.now() + std::chrono::milliseconds(timeout_ms);
  if (output_done_ > world_.now()) world_.run_until(std::min(output_done_, limit));
  run_to_now();
  return output_done_ <= world_.now();
}

}  // namespace tq27::simulation
