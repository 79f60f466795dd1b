#include "rigctl/hamlib_settings.h"

#include <algorithm>
#include <iterator>

namespace tq27::rigctl {
namespace {

constexpr std::string_view levels[] = {
    "PREAMP",        "ATT",           "VOXDELAY",       "AF",
    "RF",            "SQL",           "IF",             "APF",
    "NR",            "PBT_IN",        "PBT_OUT",        "CWPITCH",
    "RFPOWER",       "MICGAIN",       "KEYSPD",         "NOTCHF",
    "COMP",          "AGC",           "BKINDL",         "BAL",
    "METER",         "VOXGAIN",       "ANTIVOX",        "SLOPE_LOW",
    "SLOPE_HIGH",    "BKIN_DLYMS",    "RAWSTR",         "SWR",
    "ALC",           "STRENGTH",      "RFPOWER_METER",  "COMP_METER",
    "VD_METER",      "ID_METER",      "NOTCHF_RAW",     "MONITOR_GAIN",
    "NB",            "RFPOWER_METER_WATTS", "SPECTRUM_MODE", "SPECTRUM_SPAN",
    "SPECTRUM_EDGE_LOW", "SPECTRUM_EDGE_HIGH", "SPECTRUM_SPEED", "SPECTRUM_REF",
    "SPECTRUM_AVG",  "SPECTRUM_ATT",  "TEMP_METER",     "BAND_SELECT",
    "USB_AF",        "AGC_TIME"};

constexpr std::string_view parameters[] = {"ANN",  "APO", "BACKLIGHT", "BEEP",
                                           "TIME", "BAT", "KEYLIGHT",  "SCREENSAVER"};

constexpr std::string_view functions[] = {
    "FAGC",     "NB",        "COMP",      "VOX",           "TONE",      "TSQL",
    "SBKIN",    "FBKIN",     "ANF",       "NR",            "AIP",       "APF",
    "MON",      "MN",        "RF",        "ARO",           "LOCK",      "MUTE",
    "VSC",      "REV",       "SQL",       "ABM",           "BC",        "MBC",
    "RIT",      "AFC",       "SATMODE",   "SCOPE",         "RESUME",    "TBURST",
    "TUNER",    "XIT",       "NB2",       "CSQL",          "AFLT",      "ANL",
    "BC2",      "DUAL_WATCH", "DIVERSITY", "DSQL",         "SCEN",      "TRANSCEIVE",
    "SPECTRUM", "SPECTRUM_HOLD", "SEND_MORSE", "SEND_VOICE_MEM", "OVF_STATUS"};

constexpr std::string_view vfo_ops[] = {"CPY",     "XCHG",      "FROM_VFO", "TO_VFO", "MCL",
                                        "UP",      "DOWN",      "BAND_UP",  "BAND_DOWN",
                                        "LEFT",    "RIGHT",     "TUNE",     "TOGGLE"};

template <std::size_t size>
bool listed(const std::string_view (&names)[size], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

bool is_hamlib_level(std::string_view name) { return listed(levels, name); }
bool is_hamlib_parameter(std::string_view name) { return listed(parameters, name); }
bool is_hamlib_function(std::string_view name) { return listed(functions, name); }
bool is_hamlib_vfo_op(std::string_view name) { return listed(vfo_ops, name); }

}  // namespace tq27::rigctl
