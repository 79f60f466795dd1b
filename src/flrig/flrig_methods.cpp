#include "flrig/flrig_methods.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "flrig/quoted_text.h"
#include "link/radio_commands.h"
#include "link/radio_modes.h"
#include "link/status_reading.h"
#include "link/tuning_range.h"
#include "link/vfo_mode_set.h"

namespace tq27::flrig {
namespace {

// flrig's version whose methods these are: Hamlib's FLRig backend uses set_vfoA and the
// verifying sets from 1.3.54 on.
constexpr std::string_view flrig_version = "1.4.7";

class Call {
 public:
  Call(const std::string& name, const xmlrpc_c::paramList& params, RadioAccess& radio)
      : name_(name), params_(params), radio_(radio) {}

  Value get_vfo() {
    return hertz_text(tuned_frequency(radio_, status()));
  }
  Value get_vfo_of(Vfo vfo) { return hertz_text(frequency_of(vfo)); }

  void set_current_frequency() {
    const long long hz = frequency_parameter();
    const RadioFunction f = function();
    if (f == RadioFunction::memory) {
      fail("in memory operation the radio tunes no channel from the line");
    }
    send_frequency(current_vfo(f), hz);
  }
  void set_frequency_of(Vfo vfo) { send_frequency(vfo, frequency_parameter()); }

  Value get_ab() { return current_vfo(status()) == Vfo::a ? "A" : "B"; }
  void set_ab() {
    const std::string vfo = text_parameter();
    if (vfo != "A" && vfo != "B") {
      fail("the VFO is \"A\" or \"B\", not \"" + quoted_text(vfo) + "\"");
    }
    radio_.send(
        command::select_function(vfo == "A" ? RadioFunction::vfo_a : RadioFunction::vfo_b));
  }

  Value get_mode() { return mode_name(status()); }
  // fldigi asks it after every rig.get_mode, and shows no mode without it: "L" for the lower
  // sideband, "U" for every other mode, as flrig answers.
  Value get_sideband() { return mode_name(status()) == "LSB" ? "L" : "U"; }
  // The radio reports the mode of the VFO it is on only: the other VFO's is the mode last seen
  // or set on it, never read by going over to it (a transmitting radio would move with it).
  Value get_mode_of(Vfo vfo) {
    const auto known_on = radio_.known_function();
    if (!known_on || *known_on == function_of(vfo)) {
      const StatusReading s = status();
      if (s.function == function_of(vfo)) return mode_name(s.mode);
    }
    if (const auto known = radio_.known_mode(vfo)) return mode_name(*known);
    fail(std::string("VFO ") + vfo_letter(vfo) +
         "'s mode has not been seen yet: the radio shows the mode of the VFO in use only");
  }
  void set_mode() {
    const char digit = mode_parameter();
    radio_.send(command::set_mode(digit));
  }
  // The other VFO's as rigctld's X sets it, by going over to it and back.
  void set_mode_of(Vfo vfo) {
    const char digit = mode_parameter();
    const RadioFunction on = function();
    if (on == RadioFunction::memory) {
      fail("in memory operation the radio sets the channel's mode only (rig.set_mode)");
    }
    set_vfo_mode(radio_, on, vfo, digit);
  }
  static Value modes() {
    Value::List list;
    for (const RadioMode& mode : radio_modes) list.emplace_back(std::string(mode.flrig));
    return list;
  }

  Value get_ptt() {
    if (receiver()) return 0;
    return status().transmitting ? 1 : 0;
  }
  void set_ptt() {
    const bool on = number_parameter() != 0;
    if (receiver()) fail("the R-5000 is a receiver");
    radio_.send(on ? command::transmit : command::receive);
  }

  Value get_split() { return status().split ? 1 : 0; }
  void set_split() {
    const bool on = number_parameter() != 0;
    if (receiver()) fail("the R-5000 is a receiver");
    radio_.send(command::split(on));
  }

  // A level the line has no command for: the value is read as any set's, and nothing sent.
  void set_level() { number_parameter(); }

  Value xcvr() const { return xcvr_name(); }
  // The radio, whether it transmits, the frequency it shows and its mode, a line each.
  Value info() {
    const StatusReading s = status();
    std::string text = "R:" + xcvr_name() + "\n";
    text += std::string("T:") + (s.transmitting ? "X" : "R") + "\n";
    text += "FA:" + std::to_string(s.hz) + "\n";
    text += "M:" + mode_name(s);
    return text;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const { throw CallFault(name_ + ": " + why); }
  bool receiver() const { return receiver_only(radio_.kind()); }

  StatusReading status() { return current_status(radio_); }
  long long frequency_of(Vfo vfo) { return vfo_frequency(radio_, vfo); }
  RadioFunction function() { return current_function(radio_); }
  static char vfo_letter(Vfo vfo) { return vfo == Vfo::a ? 'A' : 'B'; }
  std::string xcvr_name() const { return receiver() ? "R-5000" : "TS-440"; }
  static std::string mode_name(char digit) {
    const RadioMode* mode = radio_mode_of(digit);
    if (!mode) throw GarbledAnswer();
    return std::string(mode->flrig);
  }
  static std::string mode_name(const StatusReading& s) { return mode_name(s.mode); }
  static Value hertz_text(long long hz) { return std::to_string(hz); }

  xmlrpc_c::value parameter() const {
    // A call cut after <param> carries no value: nothing may be sent for it.
    if (params_.size() < 1) fail("the call carries no value");
    return params_[0];
  }
  // A number given as <double>, <i4> (<int>) or <i8>, as clients send them.
  double number_parameter() const {
    const xmlrpc_c::value value = parameter();
    switch (value.type()) {
      case xmlrpc_c::value::TYPE_DOUBLE: return xmlrpc_c::value_double(value).cvalue();
      case xmlrpc_c::value::TYPE_INT: return xmlrpc_c::value_int(value).cvalue();
      case xmlrpc_c::value::TYPE_I8:
        return static_cast<double>(xmlrpc_c::value_i8(value).cvalue());
      case xmlrpc_c::value::TYPE_BOOLEAN: return xmlrpc_c::value_boolean(value).cvalue();
      default: fail("type error: a number is needed");
    }
  }
  std::string text_parameter() const {
    const xmlrpc_c::value value = parameter();
    if (value.type() != xmlrpc_c::value::TYPE_STRING) fail("type error: a text is needed");
    return xmlrpc_c::value_string(value).cvalue();
  }
  long long frequency_parameter() const {
    const double hz = number_parameter();
    if (!in_tuning_range(hz)) {
      fail("the radio tunes 100 kHz to 30 MHz");
    }
    return std::llround(hz);
  }
  char mode_parameter() const {
    const std::string name = text_parameter();
    if (const char digit = radio_mode_digit(&RadioMode::flrig, name)) return digit;
    fail("the radio's modes are LSB USB CW FM AM FSK, not \"" + quoted_text(name) + "\"");
  }
  void send_frequency(Vfo vfo, long long hz) { radio_.send(command::vfo_frequency(vfo, hz)); }

  const std::string& name_;
  const xmlrpc_c::paramList& params_;
  RadioAccess& radio_;
};

using Method = std::function<Value(Call&)>;

// A set command's answer as flrig gives it: the empty text, or 1 where flrig answers 1.
Method set(void (Call::*action)(), Value answer = "") {
  return [action, answer](Call& call) {
    (call.*action)();
    return answer;
  };
}
Method set_of(void (Call::*action)(Vfo), Vfo vfo, Value answer = "") {
  return [action, vfo, answer](Call& call) {
    (call.*action)(vfo);
    return answer;
  };
}
Method constant(Value value) {
  return [value](Call&) { return value; };
}

const std::map<std::string, Method>& methods() {
  static const std::map<std::string, Method> table = [] {
    const Value no_bandwidth = Value::List{"NONE", ""};
    std::map<std::string, Method> t;
    t["main.get_version"] = constant(std::string(flrig_version));
    t["rig.get_xcvr"] = [](Call& c) { return c.xcvr(); };
    t["rig.get_info"] = [](Call& c) { return c.info(); };
    t["rig.get_update"] = [](Call& c) { return c.info(); };
    t["rig.get_vfo"] = [](Call& c) { return c.get_vfo(); };
    t["rig.get_vfoA"] = [](Call& c) { return c.get_vfo_of(Vfo::a); };
    t["rig.get_vfoB"] = [](Call& c) { return c.get_vfo_of(Vfo::b); };
    for (const char* name : {"rig.set_vfo", "rig.set_verify_vfo"}) {
      t[name] = set(&Call::set_current_frequency);
    }
    for (const char* name : {"rig.set_frequency", "rig.set_verify_frequency"}) {
      t[name] = set(&Call::set_current_frequency, 1);
    }
    for (const char* name : {"rig.set_vfoA", "rig.set_vfoA_fast", "rig.set_verify_vfoA"}) {
      t[name] = set_of(&Call::set_frequency_of, Vfo::a);
    }
    for (const char* name : {"rig.set_vfoB", "rig.set_vfoB_fast", "rig.set_verify_vfoB"}) {
      t[name] = set_of(&Call::set_frequency_of, Vfo::b);
    }
    t["rig.get_AB"] = [](Call& c) { return c.get_ab(); };
    t["rig.set_AB"] = t["rig.set_verify_AB"] = set(&Call::set_ab);
    t["rig.get_mode"] = [](Call& c) { return c.get_mode(); };
    t["rig.get_sideband"] = [](Call& c) { return c.get_sideband(); };
    t["rig.get_modeA"] = [](Call& c) { return c.get_mode_of(Vfo::a); };
    t["rig.get_modeB"] = [](Call& c) { return c.get_mode_of(Vfo::b); };
    t["rig.set_mode"] = t["rig.set_verify_mode"] = set(&Call::set_mode);
    t["rig.set_modeA"] = t["rig.set_verify_modeA"] = set_of(&Call::set_mode_of, Vfo::a, 1);
    t["rig.set_modeB"] = t["rig.set_verify_modeB"] = set_of(&Call::set_mode_of, Vfo::b, 1);
    t["rig.get_modes"] = constant(Call::modes());
    t["rig.get_bw"] = t["rig.get_bwA"] = t["rig.get_bwB"] = constant(no_bandwidth);
    t["rig.get_bws"] = constant(Value::List{Value::List{"Bandwidth", "NONE"}});
    // The radio has no bandwidth command: flrig takes the call and does nothing.
    for (const char* name : {"rig.set_bw", "rig.set_BW", "rig.set_bandwidth"}) {
      t[name] = constant("");
    }
    t["rig.get_ptt"] = [](Call& c) { return c.get_ptt(); };
    t["rig.set_ptt"] = t["rig.set_ptt_fast"] = t["rig.set_verify_ptt"] = set(&Call::set_ptt);
    t["rig.get_split"] = [](Call& c) { return c.get_split(); };
    t["rig.set_split"] = t["rig.set_verify_split"] = set(&Call::set_split);
    // The radio's meters cannot be read from the line: flrig reads them as 0.
    for (const char* name : {"rig.get_smeter", "rig.get_pwrmeter", "rig.get_swrmeter"}) {
      t[name] = constant("0");
    }
    // The radio's power, volume, RF and microphone gains are knobs the line neither reads nor
    // sets: the values flrig gives for this radio, and sets taken with nothing sent. Hamlib's
    // FLRig backend ends a session (rigctl's "l RFPOWER", grig at its start) on a fault.
    t["rig.get_power"] = constant(0);
    t["rig.get_volume"] = constant(20);
    t["rig.get_rfgain"] = constant(250);
    t["rig.get_micgain"] = constant(10);
    for (const char* name :
         {"rig.set_power", "rig.set_volume", "rig.set_rfgain", "rig.set_micgain"}) {
      t[name] = set(&Call::set_level);
    }
    // Hamlib's FLRig backend asks the power meter's scale once; flrig answers 0 for this radio.
    t["rig.get_pwrmeter_scale"] = constant(0);
    // fldigi polls it with the frequency: the radio has no notch the line reads, so off.
    t["rig.get_notch"] = constant(0);
    return t;
  }();
  return table;
}

// Methods flrig answers that tq27 refuses on purpose, with the reason. They are not listed, so
// a client that looks in system.listMethods does not count on them.
const std::map<std::string, std::string>& declined_methods() {
  static const std::map<std::string, std::string> table = {
      // flrig answers its own CW keyer's speed (20), and fldigi takes what it reads as its own
      // CW speed at every poll; a fault leaves fldigi's speed alone.
      {"rig.cwio_get_wpm", "tq27 has no CW keyer, and the radio none the line sets"},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& method_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list{"system.listMethods"};
    for (const auto& [name, method] : methods()) list.push_back(name);
    std::sort(list.begin(), list.end());
    return list;
  }();
  return names;
}

bool is_method(const std::string& name) {
  return name == "system.listMethods" || methods().count(name) != 0;
}

Value call_method(const std::string& name, const xmlrpc_c::paramList& params,
                  RadioAccess& radio) {
  if (name == "system.listMethods") {
    Value::List list;
    for (const auto& each : method_names()) list.emplace_back(each);
    return list;
  }
  const auto declined = declined_methods().find(name);
  if (declined != declined_methods().end()) throw CallFault(name + ": " + declined->second);
  const auto found = methods().find(name);
  if (found == methods().end()) throw CallFault(name + ": unknown method name");
  Call call(name, params, radio);
  return found->second(call);
}

}  // namespace tq27::flrig
