#include "rigctl/hamlib_names.h"

#include <algorithm>
#include <iterator>

#include "link/radio_modes.h"
#include "rigctl/hamlib_settings.h"

namespace tq27::rigctl {
namespace {

// Hamlib 4.5.4's other mode names, its aliases among them; the names are case-sensitive there.
constexpr std::string_view other_hamlib_modes[] = {
    "WFM",     "CWR",     "RTTYR",   "AMS",     "PKTLSB", "PKTUSB", "PKTFM",  "ECSSUSB",
    "ECSSLSB", "FAX",     "SAM",     "SAL",     "SAH",    "DSB",    "FMN",    "PKTAM",
    "P25",     "D-STAR",  "DPMR",    "NXDNVN",  "NXDN-VN", "NXDN-N", "DCR",   "AMN",
    "PSK",     "PSKR",    "DD",      "C4FM",    "PKTFMN", "SPEC",   "CWN",    "IQ",
    "ISBUSB",  "ISBLSB",  "AM-D",    "FM-D",    "CW-R",   "RTTY-R", "LSB-D",  "USB-D"};

struct VfoEntry {
  std::string_view name;
  VfoName vfo;
};

constexpr VfoEntry vfo_names[] = {
    {"VFOA", VfoName::vfo_a},          {"VFOB", VfoName::vfo_b},
    {"MEM", VfoName::memory},          {"currVFO", VfoName::current},
    {"RX", VfoName::current},          {"TX", VfoName::transmit},
    // A radio of one receiver: Hamlib takes its main VFO for VFO A and its sub for VFO B.
    {"Main", VfoName::vfo_a},          {"Sub", VfoName::vfo_b},
    {"otherVFO", VfoName::other},      {"VFOC", VfoName::not_present},
    {"VFO", VfoName::not_present},     {"MainA", VfoName::not_present},
    {"MainB", VfoName::not_present},   {"MainC", VfoName::not_present},
    {"SubA", VfoName::not_present},    {"SubB", VfoName::not_present},
    {"SubC", VfoName::not_present}};

}  // namespace

std::optional<char> mode_digit(std::string_view hamlib_mode) {
  if (const char digit = radio_mode_digit(&RadioMode::hamlib, hamlib_mode)) return digit;
  return std::nullopt;
}

std::optional<std::string_view> hamlib_mode_of(char digit) {
  if (const RadioMode* mode = radio_mode_of(digit)) return mode->hamlib;
  return std::nullopt;
}

bool is_hamlib_mode(std::string_view name) {
  return mode_digit(name).has_value() ||
         std::find(std::begin(other_hamlib_modes), std::end(other_hamlib_modes), name) !=
             std::end(other_hamlib_modes);
}

int normal_passband(char digit, RadioModel kind) {
  switch (digit) {
    case '1':
    case '2':
    case '3':
    case '6':
      return kind == RadioModel::r5000 ? 2400 : 2200;
    case '4':
      return 12000;
    case '5':
      return 6000;
    default:
      return 0;
  }
}

VfoName read_vfo_name(std::string_view name) {
  for (const VfoEntry& entry : vfo_names) {
    if (entry.name == name) return entry.vfo;
  }
  return VfoName::unknown;
}

SwitchName read_switch_name(std::string_view name) {
  if (name == "LOCK") return SwitchName::lock;
  if (name == "RIT") return SwitchName::rit;
  if (name == "XIT") return SwitchName::xit;
  return is_hamlib_function(name) ? SwitchName::other : SwitchName::unknown;
}

}  // namespace tq27::rigctl
