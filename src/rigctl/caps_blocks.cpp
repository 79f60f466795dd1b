#include "rigctl/caps_blocks.h"

#include <cstdio>
#include <string_view>

#include "link/tuning_range.h"
#include "rigctl/amateur_bands.h"
#include "rigctl/hamlib_names.h"

namespace tq27::rigctl {
namespace {

// In the order of hamlib_mode_list.
constexpr char mode_digits[] = {'5', '3', '2', '1', '6', '4'};

// Hamlib's kHz with four decimals: "2.2000 kHz".
std::string kilohertz(int hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%04d kHz", hz / 1000, (hz % 1000) * 10);
  return text;
}

std::string range_lines(std::string_view from_hz, std::string_view to_hz, std::string_view modes,
                        std::string_view power) {
  std::string lines = "\t" + std::string(from_hz) + " Hz - " + std::string(to_hz) + " Hz\n";
  lines += "\t\tVFO list: " + std::string(hamlib_vfo_list) + "\n";
  lines += "\t\tMode list: " + std::string(modes) + "\n";
  lines += "\t\tAntenna list: ANT_NONE\n";
  if (!power.empty()) lines += "\t\tLow power: " + std::string(power) + "\n";
  return lines;
}

std::string ability(std::string_view what, bool yes) {
  return "Can " + std::string(what) + ":\t" + (yes ? "Y" : "N") + "\n";
}

}  // namespace

std::string bandwidth_lines(RadioModel kind) {
  std::string lines;
  for (const char digit : mode_digits) {
    lines += "\t" + std::string(*hamlib_mode_of(digit)) + "\tNormal: " +
             kilohertz(normal_passband(digit, kind)) + ",\tNarrow: 0.0 Hz,\tWide: 0.0 Hz\n";
  }
  return lines;
}

std::string caps_memories_and_ranges(RadioModel kind) {
  const bool receiver = receiver_only(kind);
  std::string lines = "Number of banks:\t0\nMemory name desc size:\t0\nMemories:\n";
  lines += "\t0..99:   \tMEM\n";
  lines += receiver ? "\t  Mem caps: FREQ MODE \n" : "\t  Mem caps: FREQ MODE TXFREQ TXMODE \n";
  lines += "TX ranges #1 for TBD:\n";
  if (!receiver) {
    for (const Band& band : transmit_bands) {
      lines += range_lines(band.from_hz, band.to_hz, "CW USB LSB RTTY FM ",
                           "5 W, High power: 200 W");
      lines += range_lines(band.from_hz, band.to_hz, "AM ", "2 W, High power: 110 W");
    }
  }
  lines += "RX ranges #1 for TBD:\n";
  lines += range_lines(std::to_string(lowest_tuned_hz), std::to_string(highest_tuned_hz),
                       hamlib_mode_list, "");
  for (int list = 2; list <= 5; ++list) {
    lines += "TX ranges #" + std::to_string(list) + " for TBD:\n";
    lines += "RX ranges #" + std::to_string(list) + " for TBD:\n";
  }
  for (int list = 1; list <= 5; ++list) {
    lines += "TX ranges #" + std::to_string(list) + " status for TBD:\tOK (0)\n";
    lines += "RX ranges #" + std::to_string(list) + " status for TBD:\tOK (0)\n";
  }
  return lines;
}

std::string caps_steps_and_filters(RadioModel kind) {
  std::string lines = "Tuning steps:\n\t10.0 Hz:   \t" + std::string(hamlib_mode_list) + "\n";
  lines += "Tuning steps status:\tOK (0)\n";
  lines += "Filters:\n";
  lines += "\t" + kilohertz(normal_passband('2', kind)) + ":   \tCW USB LSB RTTY \n";
  lines += "\t" + kilohertz(normal_passband('5', kind)) + ":   \tAM \n";
  lines += "\t" + kilohertz(normal_passband('4', kind)) + ":   \tFM \n";
  lines += "Bandwidths:\n" + bandwidth_lines(kind);
  lines += "Spectrum scopes: None\nSpectrum modes: \nSpectrum spans: \n";
  lines += "Spectrum averaging modes: \nSpectrum attenuator: None\n";
  return lines;
}

std::string caps_abilities(RadioModel kind) {
  const bool transmitter = !receiver_only(kind);
  std::string lines = "Has priv data:\tN\nHas Init:\tN\nHas Cleanup:\tN\n";
  lines += "Has Open:\tY\nHas Close:\tY\n";
  lines += ability("set Conf", false) + ability("get Conf", false);
  lines += ability("set Frequency", true) + ability("get Frequency", true);
  lines += ability("set Mode", true) + ability("get Mode", true);
  lines += ability("set VFO", true) + ability("get VFO", true);
  lines += ability("set PTT", transmitter) + ability("get PTT", true);
  lines += ability("get DCD", false);
  lines += ability("set Repeater Duplex", false) + ability("get Repeater Duplex", false);
  lines += ability("set Repeater Offset", false) + ability("get Repeater Offset", false);
  lines += ability("set Split Freq", transmitter) + ability("get Split Freq", transmitter);
  lines += ability("set Split Mode", transmitter) + ability("get Split Mode", transmitter);
  lines += ability("set Split VFO", transmitter) + ability("get Split VFO", true);
  lines += ability("set Tuning Step", false) + ability("get Tuning Step", false);
  // The offsets are read from the status answer; setting one is RPRT -11.
  lines += ability("set RIT", false) + ability("get RIT", true);
  lines += ability("set XIT", false) + ability("get XIT", transmitter);
  lines += ability("set CTCSS", false) + ability("get CTCSS", false);
  lines += ability("set DCS", false) + ability("get DCS", false);
  lines += ability("set CTCSS Squelch", false) + ability("get CTCSS Squelch", false);
  lines += ability("set DCS Squelch", false) + ability("get DCS Squelch", false);
  lines += ability("set Power Stat", false) + ability("get Power Stat", true);
  lines += "Can Reset:\tN\n";
  lines += ability("get Ant", false) + ability("set Ant", false);
  lines += ability("set Transceive", false) + ability("get Transceive", false);
  lines += ability("set Func", true) + ability("get Func", true);
  lines += ability("set Level", false) + ability("get Level", false);
  lines += ability("set Param", false) + ability("get Param", false);
  lines += "Can send DTMF:\tN\nCan recv DTMF:\tN\nCan send Morse:\tN\nCan send Voice:\tN\n";
  lines += "Can decode Events:\tN\n";
  lines += ability("set Bank", false);
  lines += ability("set Mem", true) + ability("get Mem", true);
  lines += ability("set Channel", false) + ability("get Channel", false);
  lines += "Can ctl Mem/VFO:\tY\nCan Scan:\tN\n";
  lines += ability("get Info", true);
  lines += ability("get power2mW", false) + ability("get mW2power", false);
  return lines;
}

}  // namespace tq27::rigctl
