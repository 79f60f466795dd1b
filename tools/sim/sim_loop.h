#pragma once
// The simulator's single-threaded event loop: reads the program's bytes from the pty master,
// answers through the radio model on the line's schedule, and runs the demo operator.

#include <csignal>
#include <optional>
#include <random>
#include <string>

#include "answer_delay.h"
#include "command_splitter.h"
#include "demo_operator.h"
#include "line_timing.h"
#include "radio_model.h"
#include "sim_log.h"
#include "sim_options.h"
#include "usb_adapter.h"

namespace tq27sim {

class SimLoop {
 public:
  SimLoop(const SimOptions& options, RadioModel& radio, SimLog& log, int master, TimePoint start);

  enum class End { stopped, dropped };
  // Runs until `stop` is set (by a signal; the signals are blocked outside the wait and let in
  // through `wait_mask`) or the line is dropped. Returns why it ended.
  End run(const volatile std::sig_atomic_t& stop, const sigset_t& wait_mask);

 private:
  void read_master(TimePoint now);
  void handle(const CommandSplitter::Command& command, TimePoint arrived);
  // Sends an answer with the answer faults applied.
  void answer(std::string text, TimePoint ready);
  void write_due(TimePoint now);
  // Through the adapter: the line's bytes go into it at their times, its packets to the pty.
  void pass_through_adapter(TimePoint now);
  void write_to_pty(const std::string& bytes);
  bool line_empty() const { return transmitter_.empty() && (!adapter_ || adapter_->empty()); }
  std::optional<TimePoint> next_wake() const;

  const SimOptions& options_;
  RadioModel& radio_;
  SimLog& log_;
  int master_;
  LineReceiver receiver_;
  TransmitQueue transmitter_;
  CommandSplitter splitter_;
  std::optional<UsbAdapter> adapter_;
  std::optional<DemoOperator> demo_;
  AnswerDelay answer_delay_;
  std::mt19937 random_;
  long commands_ = 0;
  bool dropping_ = false;
  std::optional<TimePoint> drop_at_;
  bool flooded_ = false;
  bool transmitting_ = false;  // --toggle-tx: the state it flipped to last
};

}  // namespace tq27sim
