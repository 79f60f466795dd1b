#pragma once
// What Hamlib's clients read of the radio, taken from its status answer ("IF;"): positions as
// the status display reads them.

#include <optional>
#include <string>
#include <string_view>

namespace tq27 {

struct RigStatus {
  long long frequency_hz = 0;
  char mode_digit = '0';      // 1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, 6 FSK
  char function_digit = '0';  // 0 VFO A, 1 VFO B, 2 memory
  bool split = false;
  bool transmitting = false;
  bool rit = false;
  bool xit = false;
  int offset_hz = 0;  // RIT/XIT offset, signed
};

// nullopt for anything but a whole status answer (38 characters, or 34 from an R-5000).
std::optional<RigStatus> read_rig_status(std::string_view if_answer);
// The frequency of a VFO answer ("FA00014250000;"); nullopt for anything else.
std::optional<long long> read_vfo_frequency(std::string_view answer, char vfo_letter);

// Hamlib's mode names for the radio's mode digits, and back ('\0' for a mode it lacks).
std::string_view rig_mode_name(char mode_digit);
char rig_mode_digit(std::string_view hamlib_name);
// The usual passband Hamlib gives for the mode (its TS-440S filter list).
int rig_passband(char mode_digit);

}  // namespace tq27
