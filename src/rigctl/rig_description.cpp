#include "rigctl/rig_description.h"

#include <string>
#include <string_view>

#include "link/tuning_range.h"
#include "rigctl/hamlib_names.h"

namespace tq27::rigctl {
namespace {

bool is_receiver(RadioModelKind kind) { return kind == RadioModelKind::r5000; }

// Hamlib's bits: AM CW USB LSB RTTY FM, and VFO A, VFO B and memory.
constexpr std::string_view all_modes = "0x3f";
constexpr std::string_view vfos = "0x10000003";
constexpr std::string_view range_end = "0 0 0 0 0 0 0\n";

std::string range(std::string_view from_hz, std::string_view to_hz, std::string_view modes,
                  std::string_view low_mw, std::string_view high_mw) {
  std::string line = std::string(from_hz) + ".000000 " + std::string(to_hz) + ".000000 ";
  line += std::string(modes) + " " + std::string(low_mw) + " " + std::string(high_mw) + " ";
  return line + std::string(vfos) + " 0x0\n";
}

// The amateur bands, each twice: every mode but AM at 5-200 W, AM at 2-110 W.
std::string transmit_ranges() {
  constexpr std::string_view bands[][2] = {
      {"1800000", "1999999"},   {"3500000", "3999999"},   {"7000000", "7300000"},
      {"10100000", "10150000"}, {"14000000", "14350000"}, {"18068000", "18168000"},
      {"21000000", "21450000"}, {"24890000", "24990000"}, {"28000000", "29700000"}};
  std::string lines;
  for (const auto& band : bands) {
    lines += range(band[0], band[1], "0x3e", "5000", "200000");
    lines += range(band[0], band[1], "0x1", "2000", "110000");
  }
  return lines;
}

std::string yes_no(bool yes) { return yes ? "Y" : "N"; }

}  // namespace

std::string dump_state_lines(RadioModelKind kind) {
  const bool receiver = is_receiver(kind);
  std::string lines = "1\n";  // the protocol version: settings and "done" follow
  lines += std::to_string(receiver ? hamlib_r5000_model : hamlib_ts440s_model) + "\n";
  lines += "0\n";  // the ITU region, no longer used
  lines += range(std::to_string(lowest_tuned_hz), std::to_string(highest_tuned_hz), all_modes,
                 "-1", "-1");
  lines += range_end;
  if (!receiver) lines += transmit_ranges();
  lines += range_end;
  lines += std::string(all_modes) + " 10\n0 0\n";  // tuning steps: 10 Hz in every mode
  const std::string ssb = std::to_string(normal_passband('2', kind));
  lines += "0x1e " + ssb + "\n0x1 6000\n0x20 12000\n0 0\n";  // filters
  lines += "1270\n";  // RIT
  lines += receiver ? "0\n" : "1270\n";  // XIT
  lines += "0\n0\n";  // IF shift, announcements
  lines += "\n\n";    // no preamplifier, no attenuator
  // Functions to get and to set (Hamlib's bits: RIT, XIT, LOCK); no levels or parameters.
  lines += receiver ? "0x1000000\n0x1010000\n" : "0x81000000\n0x81010000\n";
  lines += "0x0\n0x0\n0x0\n0x0\n";
  return lines;
}

std::string dump_state_settings(RadioModelKind kind) {
  std::string lines = "vfo_ops=0x60\n";  // UP and DOWN
  lines += is_receiver(kind) ? "ptt_type=0x0\n" : "ptt_type=0x1\n";  // none, or by command
  // The frequency is targetable, as Hamlib's own TS-440 model says: Hamlib's NET client then
  // opens without going over to VFO B and back ("V VFOB" ... "V VFOA", which would switch the
  // radio while another client transmits), and sets the transmit VFO with "I".
  lines += "targetable_vfo=0x1\n";
  lines += "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n";
  lines += "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\n";
  // A request may wait behind the status display's exchange, and a silent radio is told
  // within a second.
  lines += "timeout=" + std::to_string(client_timeout.count()) + "\n";
  return lines + "done\n";
}

std::string dump_caps_lines(RadioModelKind kind) {
  const bool receiver = is_receiver(kind);
  const std::string transmitter = yes_no(!receiver);
  std::string lines = "Caps dump for model: " +
                      std::to_string(receiver ? hamlib_r5000_model : hamlib_ts440s_model) + "\n";
  lines += std::string("Model name:\t") + (receiver ? "R-5000" : "TS-440S") + "\n";
  lines += "Mfg name:\tKenwood\n";
  lines += "Backend version:\ttq27 " TQ27_VERSION "\n";
  lines += "Backend status:\tStable\n";
  lines += std::string("Rig type:\t") + (receiver ? "Receiver" : "Transceiver") + "\n";
  lines += std::string("PTT type:\t") + (receiver ? "None" : "Rig capable") + "\n";
  lines += "DCD type:\tNone\n";
  lines += "Port type:\tRS-232\n";
  lines += "Serial speed: 4800..4800 bauds, 8N2\n";
  lines += "Has targetable VFO: Y\n";  // as the state's targetable_vfo=0x1
  lines += "Max RIT: -1.270kHz/+1.270kHz\n";
  lines += receiver ? "Max XIT: -0.0kHz/+0.0kHz\n" : "Max XIT: -1.270kHz/+1.270kHz\n";
  lines += "Preamp: None\nAttenuator: None\n";
  lines += "Mode list: " + std::string(hamlib_mode_list) + "\n";
  lines += "VFO list: " + std::string(hamlib_vfo_list) + "\n";
  lines += "Can set Frequency:\tY\nCan get Frequency:\tY\n";
  lines += "Can set Mode:\tY\nCan get Mode:\tY\n";
  lines += "Can set VFO:\tY\nCan get VFO:\tY\n";
  lines += "Can set PTT:\t" + transmitter + "\nCan get PTT:\tY\n";
  lines += "Can set Split Freq:\t" + transmitter + "\nCan get Split Freq:\t" + transmitter + "\n";
  lines += "Can set Split Mode:\t" + transmitter + "\nCan get Split Mode:\t" + transmitter + "\n";
  lines += "Can set Split VFO:\t" + transmitter + "\nCan get Split VFO:\tY\n";
  lines += "Can set RIT:\tN\nCan get RIT:\tY\n";
  lines += "Can set XIT:\tN\nCan get XIT:\t" + transmitter + "\n";
  lines += "Get functions: " + std::string(receiver ? "RIT " : "RIT XIT ") + "\n";
  lines += "Set functions: " + std::string(receiver ? receiver_switch_list : transceiver_switch_list) +
           "\n";
  lines += "VFO Ops: UP DOWN \n";
  lines += "Can set Func:\tY\nCan get Func:\tY\n";
  lines += "Can set Mem:\tY\nCan get Mem:\tY\n";
  lines += "Can get Info:\tY\n";
  lines += "Can get Power Stat:\tY\n";
  return lines;
}

}  // namespace tq27::rigctl
