#pragma once
// The radio itself: its state and its answer to one command. No timing and no I/O here.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tq27sim {

enum class Model { ts440, r5000 };

struct Reply {
  enum class Kind { none, answer, unknown };
  Kind kind = Kind::none;
  std::string text;  // the answer with its ";" (empty unless kind is answer)
};

inline constexpr int channel_count = 100;
inline constexpr int first_split_channel = 90;
inline constexpr int split_channel_count = 10;
inline constexpr std::uint64_t max_frequency = 99'999'999'999ULL;  // 11 digits of Hz
inline constexpr int max_offset = 1270;                             // RIT/XIT, Hz

struct RadioState {
  std::uint64_t vfo_a = 14'250'000;
  std::uint64_t vfo_b = 7'050'000;
  char mode = '2';      // 1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, 6 FSK: of what is in use
  char function = '0';  // 0 VFO A, 1 VFO B, 2 memory
  // Each VFO keeps its own mode while the other or memory is in use; MD sets the one in use.
  char vfo_a_mode = '2';
  char vfo_b_mode = '2';
  int channel = 0;
  int offset = 0;  // Hz, 10 Hz steps
  bool rit = false;
  bool xit = false;
  bool split = false;
  bool transmit = false;
  bool scan = false;
  bool lock = false;
  bool auto_info = false;
};

// The 22 characters that follow "MR" in a memory answer, ";" included.
std::string memory_payload(char bank, int channel, std::uint64_t hz, char mode);

class RadioModel {
 public:
  // Starts with the default channel contents.
  explicit RadioModel(Model model);

  Model model() const { return model_; }
  const RadioState& state() const { return state_; }

  // One command as it came off the line, without its ";" and with carriage returns removed.
  // The commands are the tables in radio_commands.cpp.
  Reply handle(std::string_view command);

  // The answer to "MR" bank x channel ";"; channel must be in range for the bank.
  std::string memory_answer(bool transmit_data, int channel) const;
  // Stores the characters that follow "MR" in the answer, as given.
  void store_memory(bool transmit_data, int channel, std::string payload);
  static bool channel_in_range(bool transmit_data, int channel);

  std::string status_answer() const;  // "IF...;", 38 characters

  // The operator at the front panel (the demo).
  // Turns a VFO's dial by hz (negative: down), within the 11 digits.
  void turn_dial(char vfo, std::int64_t hz);
  void set_transmit(bool on);
  void set_mode(char mode);

 private:
  // A command the radio knows: its two letters and what it does with the rest.
  struct Command {
    std::string_view code;
    Reply (RadioModel::*run)(std::string_view args);
    bool transceiver_only;  // the R-5000 answers "?;"
  };
  // The on/off switches ("SP1", "RT0", ...) all work alike.
  struct Switch {
    std::string_view code;
    bool RadioState::*flag;
    bool transceiver_only;
  };
  static const Command commands_[];
  static const Switch switches_[];

  Reply identify(std::string_view args);
  Reply status(std::string_view args);
  Reply vfo_a_frequency(std::string_view args);
  Reply vfo_b_frequency(std::string_view args);
  Reply memory_read(std::string_view args);
  Reply memory_write(std::string_view args);
  Reply mode(std::string_view args);
  Reply function(std::string_view args);
  Reply rit_clear(std::string_view args);
  Reply rit_up(std::string_view args);
  Reply rit_down(std::string_view args);
  Reply transmit(std::string_view args);
  Reply receive(std::string_view args);
  Reply step_up(std::string_view args);
  Reply step_down(std::string_view args);
  Reply memory_channel(std::string_view args);
  Reply move_offset(std::string_view args, int hz);
  Reply step(std::string_view args, int direction);

  Reply set_frequency(std::uint64_t& vfo, std::string_view args, char letter) const;
  std::uint64_t shown_frequency() const;
  std::string memory_frequency(const std::string& payload) const;
  char memory_mode(const std::string& payload) const;
  void recall_channel_mode();

  Model model_;
  RadioState state_;
  std::array<std::string, channel_count> receive_{};
  std::array<std::string, split_channel_count> transmit_{};
};

}  // namespace tq27sim
