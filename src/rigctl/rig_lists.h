#pragma once
// The radio's lists and summaries in the layouts of Hamlib 4.5.4's rigctld: "\get_modes",
// "\get_mode_bandwidths", "\get_rig_info" and "\dump_conf". rigctld's own answers carry a NUL
// byte after a list and lose the line end before "RPRT"; these do not.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/radio_access.h"

namespace tq27::rigctl {

// The modes, then each mode's passbands ("\tUSB\tNormal: 2.2000 kHz,..."), the last line
// without its line end (the answer adds it).
std::string modes_text(RadioModel kind);
// "Mode=USB\nNormal=2200Hz\nNarrow=0Hz\nWide=0Hz\n" for the radio's mode digit.
std::string mode_bandwidths_text(char digit, RadioModel kind);
// "model: TS-440S\n".
std::string dump_conf_text(RadioModel kind);

// One VFO's line of "\get_rig_info".
struct RigInfoVfo {
  long long hz = 0;
  std::optional<char> mode;  // the radio's mode digit when the radio shows it (the VFO in use)
  bool receiving = false;
  bool transmitting = false;
};
// The summary with its CRC line: "VFO=VFOA Freq=...\nVFO=VFOB ...\nSplit=0 SatMode=0\n
// Rig=TS-440S\nApp=tq27\nVersion=...\nCRC=0x...\n", the CRC (zlib's CRC-32) of what precedes.
std::string rig_info_text(RadioModel kind, const RigInfoVfo& a, const RigInfoVfo& b,
                          bool split);
std::uint32_t crc32_of(std::string_view text);

}  // namespace tq27::rigctl
