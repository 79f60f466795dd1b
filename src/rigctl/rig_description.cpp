#include "rigctl/rig_description.h"

#include <string>
#include <string_view>

#include "link/serial_port.h"
#include "link/tuning_range.h"
#include "rigctl/amateur_bands.h"
#include "rigctl/caps_blocks.h"
#include "rigctl/hamlib_names.h"

namespace tq27::rigctl {
namespace {

// Hamlib's bits of VFO A, VFO B and memory.
constexpr std::string_view vfos = "0x10000003";
constexpr std::string_view range_end = "0 0 0 0 0 0 0\n";

std::string range(std::string_view from_hz, std::string_view to_hz, std::string_view modes,
                  std::string_view low_mw, std::string_view high_mw) {
  std::string line = std::string(from_hz) + ".000000 " + std::string(to_hz) + ".000000 ";
  line += std::string(modes) + " " + std::string(low_mw) + " " + std::string(high_mw) + " ";
  return line + std::string(vfos) + " 0x0\n";
}

// The amateur bands, each twice: every mode but AM, then AM.
std::string transmit_ranges() {
  std::string lines;
  for (const Band& band : transmit_bands) {
    lines += range(band.from_hz, band.to_hz, modes_but_am, "5000", "200000");
    lines += range(band.from_hz, band.to_hz, am_only, "2000", "110000");
  }
  return lines;
}

}  // namespace

std::string dump_state_lines(RadioModel kind) {
  const bool receiver = receiver_only(kind);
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

std::string dump_state_settings(RadioModel kind) {
  std::string lines = "vfo_ops=0x60\n";  // UP and DOWN
  lines += receiver_only(kind) ? "ptt_type=0x0\n" : "ptt_type=0x1\n";  // none, or by command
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

std::string dump_caps_lines(RadioModel kind) {
  const bool receiver = receiver_only(kind);
  std::string lines = "Caps dump for model: " +
                      std::to_string(receiver ? hamlib_r5000_model : hamlib_ts440s_model) + "\n";
  lines += std::string("Model name:\t") + (receiver ? "R-5000" : "TS-440S") + "\n";
  lines += "Mfg name:\tKenwood\n";
  lines += "Backend version:\ttq27 " TQ27_VERSION "\n";
  lines += "Backend copyright:\tthe tq27 developers\n";
  lines += "Backend status:\tStable\n";
  lines += std::string("Rig type:\t") + (receiver ? "Receiver" : "Transceiver") + "\n";
  lines += std::string("PTT type:\t") + (receiver ? "None" : "Rig capable") + "\n";
  lines += "DCD type:\tNone\n";
  lines += "Port type:\tRS-232\n";
  const LineSettings& line = radio_line_settings;
  lines += "Serial speed: " + std::to_string(line.baud) + ".." + std::to_string(line.baud) +
           " bauds, " + std::to_string(line.data_bits) +
           static_cast<char>(line.parity - 'a' + 'A') + std::to_string(line.stop_bits) + " \n";
  lines += "Write delay: 0mS, timeout " + std::to_string(client_timeout.count()) +
           "mS, 0 retry\nPost Write delay: 0mS\n";
  lines += "Has targetable VFO: Y\n";  // as the state's targetable_vfo=0x1
  lines += "Has async data support: N\nAnnounce: 0x0\n";
  lines += "Max RIT: -1.270kHz/+1.270kHz\n";
  lines += receiver ? "Max XIT: -0.0kHz/+0.0kHz\n" : "Max XIT: -1.270kHz/+1.270kHz\n";
  lines += "Max IF-SHIFT: -0.0kHz/+0.0kHz\n";
  lines += "Preamp: None\nAttenuator: None\nAGC levels:\n\nCTCSS: None\nDCS: None\n";
  lines += "Get functions: " +
           std::string(receiver ? receiver_readable_switches : transceiver_readable_switches) +
           "\n";
  lines += "Set functions: " + std::string(receiver ? receiver_switch_list : transceiver_switch_list) +
           "\n";
  lines += "Extra functions:\nGet level: \nSet level: \nExtra levels:\n";
  lines += "Get parameters: \nSet parameters: \nExtra parameters:\n";
  lines += "Mode list: " + std::string(hamlib_mode_list) + "\n";
  lines += "VFO list: " + std::string(hamlib_vfo_list) + "\n";
  lines += "VFO Ops: UP DOWN \nScan Ops: \n";
  lines += caps_memories_and_ranges(kind);
  lines += caps_steps_and_filters(kind);
  lines += caps_abilities(kind);
  return lines + "\nOverall backend warnings: 0\n";
}

}  // namespace tq27::rigctl
