#pragma once
// Hamlib's names for the radio's modes and VFOs, and the passband Hamlib reports for a mode.

#include <optional>
#include <string_view>

#include "link/radio_access.h"

namespace tq27::rigctl {

// "LSB" "1", "USB" "2", "CW" "3", "FM" "4", "AM" "5", "RTTY" "6" (the radio's FSK).
std::optional<char> mode_digit(std::string_view hamlib_mode);
std::optional<std::string_view> hamlib_mode_of(char digit);
// Any of the modes Hamlib 4.5.4 names (PKTUSB, CWR, WFM, ...), the radio's own or not.
bool is_hamlib_mode(std::string_view name);
// Hamlib's modes of the radio, as rigctld lists them for "M ?".
inline constexpr std::string_view hamlib_mode_list = "AM CW USB LSB RTTY FM ";

// Hamlib's normal passband of the mode on the radio in Hz, as its own model of the radio has
// it; 0 for no mode known.
int normal_passband(char digit, RadioModel kind);

enum class VfoName {
  vfo_a,        // "VFOA"
  vfo_b,        // "VFOB"
  memory,       // "MEM"
  current,      // "currVFO", and "RX", which Hamlib defines as the same
  transmit,     // "TX": the VFO a split transmits on, else the current one
  other,        // "otherVFO": the VFO the radio is not on
  not_present,  // a VFO of Hamlib's that the radio does not have ("VFOC", "MainA", ...)
  unknown,      // none of Hamlib's names
};
VfoName read_vfo_name(std::string_view name);
inline constexpr std::string_view hamlib_vfo_list = "VFOA VFOB MEM ";

// The switches of Hamlib's "U" and "u" that the radio has: LK, RT and XT. Any other of
// Hamlib's names is one it lacks (other); unknown is none of Hamlib's.
enum class SwitchName { lock, rit, xit, other, unknown };
SwitchName read_switch_name(std::string_view name);
inline constexpr std::string_view transceiver_switch_list = "LOCK RIT XIT ";
inline constexpr std::string_view receiver_switch_list = "LOCK RIT ";
// What "u" reads: the lock is not in the status answer.
inline constexpr std::string_view transceiver_readable_switches = "RIT XIT ";
inline constexpr std::string_view receiver_readable_switches = "RIT ";

}  // namespace tq27::rigctl
