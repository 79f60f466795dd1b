#include "rigctl/rig_description.h"

namespace tq27 {
namespace {

// Hamlib's mode bits: AM 0x1, CW 0x2, USB 0x4, LSB 0x8, RTTY 0x10, FM 0x20.
constexpr const char* transmit_bands[][2] = {
    {"1800000.000000", "1999999.000000"},   {"3500000.000000", "3999999.000000"},
    {"7000000.000000", "7300000.000000"},   {"10100000.000000", "10150000.000000"},
    {"14000000.000000", "14350000.000000"}, {"18068000.000000", "18168000.000000"},
    {"21000000.000000", "21450000.000000"}, {"24890000.000000", "24990000.000000"},
    {"28000000.000000", "29700000.000000"},
};

}  // namespace

std::string dump_state_text(bool receiver_only) {
  std::string text = "1\n";  // the protocol's version
  text += receiver_only ? "2015\n" : "2002\n";
  text += "0\n";  // ITU region
  text += "100000.000000 30000000.000000 0x3f -1 -1 0x3 0x0\n";
  text += "0 0 0 0 0 0 0\n";
  if (!receiver_only) {
    for (const auto& band : transmit_bands) {
      text += std::string(band[0]) + " " + band[1] + " 0x3e 5000 200000 0x3 0x0\n";
      text += std::string(band[0]) + " " + band[1] + " 0x1 2000 110000 0x3 0x0\n";
    }
  }
  text += "0 0 0 0 0 0 0\n";
  text += "0x3f 10\n0 0\n";                            // tuning steps
  text += "0x1e 2200\n0x1 6000\n0x20 12000\n0 0\n";    // filters
  text += receiver_only ? "0\n0\n" : "1270\n1270\n";   // RIT, XIT
  text += "0\n0\n\n\n";                                // IF shift, announces, preamp, attenuator
  text += "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n";            // functions, levels, parameters
  text += "vfo_ops=0x0\n";
  text += receiver_only ? "ptt_type=0x0\n" : "ptt_type=0x1\n";
  text += "targetable_vfo=0x0\nhas_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n";
  text += "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\ntimeout=1000\n";
  text += receiver_only ? "rig_model=2015\n" : "rig_model=2002\n";
  text += "rigctld_version=tq27 " TQ27_VERSION "\n";
  text += "agc_levels=\ndone\n";
  return text;
}

std::string dump_caps_text(bool receiver_only) {
  std::string text;
  text += receiver_only ? "Caps dump for model: 2015\nModel name:\tR-5000\n"
                        : "Caps dump for model: 2002\nModel name:\tTS-440S\n";
  text += "Mfg name:\tKenwood\nBackend version:\ttq27 " TQ27_VERSION "\n";
  text += receiver_only ? "Rig type:\tReceiver\nPTT type:\tNone\n"
                        : "Rig type:\tTransceiver\nPTT type:\tRig capable\n";
  text += "Port type:\tNetwork link\nMode list:\tAM CW USB LSB RTTY FM\n";
  text += "VFO list:\tVFOA VFOB MEM\n";
  text += "Can set Frequency:\tY\nCan get Frequency:\tY\nCan set Mode:\tY\nCan get Mode:\tY\n";
  text += "Can set VFO:\tY\nCan get VFO:\tY\n";
  text += receiver_only ? "Can set PTT:\tN\nCan get PTT:\tY\nCan set Split VFO:\tN\n"
                        : "Can set PTT:\tY\nCan get PTT:\tY\nCan set Split VFO:\tY\n";
  text += "Can get Split VFO:\tY\n";
  return text;
}

}  // namespace tq27
