#pragma once
// The radio's line at 4800 baud and the radio at its far end, in the world's time. A write
// goes out one character time a byte (11 bits; 10 with one stop bit); the radio hears a
// command at its ";", acts on it (tools/sim's radio model) and answers after its latency,
// byte by byte at the line's speed, perhaps through a USB adapter, perhaps late, lost,
// garbled or not at all in a silent spell (RadioProfile). The radio's log is the truth the
// checker holds the clients' answers against.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "command_splitter.h"
#include "link/serial_port.h"
#include "radio_model.h"
#include "radio_profile.h"
#include "sim_world.h"
#include "usb_adapter.h"

namespace tq27::simulation {

// One command the radio heard, and its state just after.
struct HeardCommand {
  TimePoint at;
  std::string text;  // without ";"
  tq27sim::RadioState after;
  bool ignored = false;  // it came in a silent spell: the radio did nothing with it
};

// One answer the radio began to send: asked at `asked_at`, in the state of that moment.
struct SentAnswer {
  TimePoint asked_at;
  std::string query;
  std::string text;  // as sent (garbled or not)
  bool garbled = false;
  tq27sim::RadioState state;
};

class SimulatedLine {
 public:
  SimulatedLine(World& world, RadioProfile profile, std::uint64_t seed);

  // The port the link opens; the line outlives it.
  std::unique_ptr<SerialPort> open_port(const LineSettings& settings);

  // Runs the line up to now: the radio hears and answers, answers reach the host.
  void run_to_now();
  const std::vector<HeardCommand>& heard() const { return heard_; }
  const std::vector<SentAnswer>& answers() const { return answers_; }
  const tq27sim::RadioModel& radio() const { return radio_; }
  // When the last byte written is off the line.
  TimePoint output_done() const { return output_done_; }

  // --- The host's side, for the port -------------------------------------------------
  std::size_t write(std::string_view bytes);
  int bytes_waiting();
  std::string read(int count);
  void discard_input();
  bool drain(int timeout_ms);
  void set_stop_bits(int stop_bits) { stop_bits_ = stop_bits; }

 private:
  Duration character_time() const;
  void radio_hears(const std::string& command, TimePoint at);
  void answer(const std::string& query, std::string text, TimePoint at);
  bool silent_at(TimePoint at) const;

  World& world_;
  RadioProfile profile_;
  std::mt19937_64 random_;
  TimePoint started_;
  tq27sim::RadioModel radio_{tq27sim::Model::ts440};
  tq27sim::CommandSplitter splitter_;
  int stop_bits_ = 2;

  struct Timed {
    char byte;
    TimePoint at;
  };
  std::deque<Timed> outgoing_;  // to the radio, each at the time it is whole there
  TimePoint output_done_{};
  std::deque<Timed> incoming_;  // from the radio, each at the time it is whole at the host
  TimePoint radio_free_{};      // the radio's own sending is done
  std::optional<tq27sim::UsbAdapter> adapter_;
  std::string received_;  // at the host, not yet read
  bool late_done_ = false;
  bool garbled_done_ = false;

  std::vector<HeardCommand> heard_;
  std::vector<SentAnswer> answers_;
};

}  // namespace tq27::simulation
