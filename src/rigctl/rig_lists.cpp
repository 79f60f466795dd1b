/*
 * Builds text answers that describe the radio from its model, the mode tables and the VFO values
 * passed in, keeping no state between calls. The summary ends with a checksum over the bytes
 * before it, so a new line must be added ahead of that step.
 */
#include "rigctl/rig_lists.h"

#include <cstdio>

#include "rigctl/caps_blocks.h"
#include "rigctl/hamlib_names.h"

namespace tq27::rigctl {
namespace {

std::string_view model_name(RadioModel kind) {
  return kind == RadioModel::r5000 ? "R-5000" : "TS-440S";
}

std::string vfo_line(std::string_view name, const RigInfoVfo& vfo, RadioModel kind) {
  // A VFO whose mode is not given reads "Mode=None Width=0".
  const auto mode = vfo.mode ? hamlib_mode_of(*vfo.mode) : std::nullopt;
  const int width = vfo.mode ? normal_passband(*vfo.mode, kind) : 0;
  return "VFO=" + std::string(name) + " Freq=" + std::to_string(vfo.hz) +
         " Mode=" + std::string(mode ? *mode : "None") + " Width=" + std::to_string(width) +
         " RX=" + (vfo.receiving ? "1" : "0") + " TX=" + (vfo.transmitting ? "1" : "0") + "\n";
}

}  // namespace

std::string modes_text(RadioModel kind) {
  std::string list(hamlib_mode_list);
  list.pop_back();  // the list's last blank
  std::string text = list + "\nBandwidths:\n" + bandwidth_lines(kind);
  text.pop_back();  // the answer ends the last line
  return text;
}

std::string mode_bandwidths_text(char digit, RadioModel kind) {
  // The digit must be one hamlib_mode_of knows, since its result is used without a check.
  return "Mode=" + std::string(*hamlib_mode_of(digit)) + "\nNormal=" +
         std::to_string(normal_passband(digit, kind)) + "Hz\nNarrow=0Hz\nWide=0Hz\n";
}

std::string dump_conf_text(RadioModel kind) {
  return "model: " + std::string(model_name(kind)) + "\n";
}

std::string rig_info_text(RadioModel kind, const RigInfoVfo& a, const RigInfoVfo& b,
                          bool split) {
  std::string text = vfo_line("VFOA", a, kind) + vfo_line("VFOB", b, kind);
  text += std::string("Split=") + (split ? "1" : "0") + " SatMode=0\n";
  text += "Rig=" + std::string(model_name(kind)) + "\nApp=tq27\nVersion=" TQ27_VERSION "\n";
  char crc[24];
  std::snprintf(crc, sizeof crc, "CRC=0x%08x\n", static_cast<unsigned>(crc32_of(text)));
  return text + crc;
}

std::uint32_t crc32_of(std::string_view text) {
  std::uint32_t crc = 0xffffffffU;
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would otherwise sign-extend into the upper 24
    // bits.
    crc ^= static_cast<unsigned char>(c);
    // The mask is all ones when the low bit is set and zero otherwise, so the polynomial goes in
    // without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

}  // namespace tq27::rigctl
