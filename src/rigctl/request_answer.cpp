#include "rigctl/request_answer.h"

#include <optional>
#include <variant>
#include <string_view>

#include "link/radio_commands.h"
#include "rigctl/answer.h"
#include "rigctl/arguments.h"
#include "rigctl/hamlib_names.h"
#include "rigctl/hamlib_settings.h"
#include "rigctl/rig_description.h"
#include "rigctl/rig_lists.h"
#include "link/recent_answers.h"
#include "link/radio_readings.h"
#include "link/status_reading.h"
#include "link/tuning_range.h"
#include "link/vfo_mode_set.h"

namespace tq27::rigctl {
namespace {

// An answer from the radio that is not of its layout.

Reply failed(int code) {
  Reply reply;
  reply.code = code;
  return reply;
}

Reply values(std::initializer_list<std::pair<std::string_view, std::string>> list) {
  Reply reply;
  reply.values.assign(list.begin(), list.end());
  return reply;
}

Reply lines(std::string text) {
  Reply reply;
  reply.text = std::move(text);
  return reply;
}

Reply done() { return {}; }

// One request's answer, made by carrying the request out. Every handler below reads what it
// needs first and sends its commands last, but for the transmit VFO's mode, which the radio
// shows only on that VFO.
class RequestAnswer {
 public:
  RequestAnswer(const Request& request, RadioAccess& radio) : request_(request), radio_(radio) {}

  Reply carry_out() {
    switch (request_.command) {
      case Command::get_freq: return get_freq();
      case Command::set_freq: return set_freq();
      case Command::get_mode: return get_mode();
      case Command::set_mode: return set_mode();
      case Command::get_vfo: return get_vfo();
      case Command::set_vfo: return set_vfo();
      case Command::get_split_vfo: return get_split_vfo();
      case Command::set_split_vfo: return set_split_vfo();
      case Command::get_split_freq: return get_split_freq();
      case Command::set_split_freq: return set_split_freq();
      case Command::get_split_mode: return get_split_mode(false);
      case Command::get_split_freq_mode: return get_split_mode(true);
      case Command::set_split_mode: return set_split_mode(std::nullopt);
      case Command::set_split_freq_mode: return set_split_freq_mode();
      case Command::get_ptt: return get_ptt();
      case Command::set_ptt: return set_ptt();
      case Command::get_rit: return get_offset(&StatusReading::rit, "RIT");
      case Command::get_xit: return receiver() ? failed(rprt::not_available)
                                               : get_offset(&StatusReading::xit, "XIT");
      case Command::get_vfo_info: return get_vfo_info();
      case Command::get_powerstat: return values({{"Power Status", "1"}});
      case Command::get_lock_mode: return values({{"Locked", "0"}});
      case Command::set_lock_mode: return set_lock_mode();
      case Command::get_func: return get_func();
      case Command::set_func: return set_func();
      case Command::get_mem: return values({{"Memory#", std::to_string(status().channel)}});
      case Command::set_mem: return set_mem();
      case Command::vfo_op: return vfo_op();
      case Command::get_info: return values({{"Info", receiver() ? "Kenwood R-5000"
                                                                  : "Kenwood TS-440S"}});
      case Command::chk_vfo: return values({{"ChkVFO", "0"}});
      case Command::dump_state: return dump_state();
      case Command::dump_caps: return lines(dump_caps_lines(radio_.kind()));
      case Command::dump_conf: return lines(dump_conf_text(radio_.kind()));
      case Command::get_level: return get_setting(is_hamlib_level);
      case Command::set_level: return set_setting(nullptr);
      case Command::get_parm: return get_setting(is_hamlib_parameter);
      case Command::set_parm: return set_setting(is_hamlib_parameter);
      case Command::get_trn:
      case Command::set_trn: return failed(rprt::deprecated);
      case Command::get_vfo_list: return values({{"VFOs", std::string(hamlib_vfo_list)}});
      case Command::get_modes: return values({{"Modes", modes_text(radio_.kind())}});
      case Command::get_mode_bandwidths: return get_mode_bandwidths();
      case Command::get_rig_info: return get_rig_info();
      case Command::get_separator: return values({{"Separator", "0xa"}});
      case Command::set_cache:
      case Command::set_twiddle:
      case Command::pause:
        return whole_number(argument(0)) ? done() : failed(rprt::invalid_parameter);
      case Command::get_cache:
        return values({{"Timeout (msecs)", std::to_string(servers_answer_age.count())}});
      case Command::get_twiddle: return values({{"Timeout (secs)", "0"}});
      case Command::not_available: return failed(rprt::not_available);
      case Command::invalid: return failed(request_.error);
      case Command::quit: return done();
    }
    return failed(rprt::invalid_parameter);
  }

 private:
  const std::string& argument(std::size_t index) const { return request_.arguments.at(index); }
  bool receiver() const { return receiver_only(radio_.kind()); }

  StatusReading status() { return current_status(radio_); }
  long long frequency_of(Vfo vfo) { return vfo_frequency(radio_, vfo); }
  RadioFunction function() { return current_function(radio_); }

  // The argument as a frequency the radio tunes.
  static std::optional<long long> tunable(std::string_view text) {
    const auto hz = whole_hertz(text);
    if (!hz || !in_tuning_range(*hz)) return std::nullopt;
    return hz;
  }
  void send_frequency(Vfo vfo, long long hz) { radio_.send(command::vfo_frequency(vfo, hz)); }

  Reply get_freq() {
    return values({{"Frequency", std::to_string(tuned_frequency(radio_, status()))}});
  }

  Reply set_freq() {
    const auto hz = tunable(argument(0));
    if (!hz) return failed(rprt::invalid_parameter);
    const RadioFunction on = function();
    if (on == RadioFunction::memory) return failed(rprt::not_available);
    send_frequency(current_vfo(on), *hz);
    return done();
  }

  Reply get_mode() {
    const StatusReading s = status();
    const auto mode = hamlib_mode_of(s.mode);
    if (!mode) throw GarbledAnswer();
    return values({{"Mode", std::string(*mode)},
                   {"Passband", std::to_string(normal_passband(s.mode, radio_.kind()))}});
  }

  // The mode and passband at arguments first and first + 1: the radio's mode digit, or the
  // code that refuses them. The passband is read but cannot be set.
  std::variant<char, int> mode_argument(std::size_t first) const {
    if (!whole_number(argument(first + 1))) return rprt::invalid_parameter;
    const auto digit = mode_digit(argument(first));
    if (!digit) return is_hamlib_mode(argument(first)) ? rprt::not_available : rprt::invalid_parameter;
    return *digit;
  }
  void send_mode(char digit) { radio_.send(command::set_mode(digit)); }

  Reply set_mode() {
    if (argument(0) == "?") return lines(std::string(hamlib_mode_list) + "\n");
    const auto mode = mode_argument(0);
    if (const int* refused = std::get_if<int>(&mode)) return failed(*refused);
    send_mode(std::get<char>(mode));
    return done();
  }

  Reply get_vfo() {
    static constexpr std::string_view names[] = {"VFOA", "VFOB", "MEM"};
    return values({{"VFO", std::string(names[static_cast<int>(status().function)])}});
  }

  Reply set_vfo() {
    if (argument(0) == "?") return lines(std::string(hamlib_vfo_list) + "\n");
    const VfoName name = read_vfo_name(argument(0));
    switch (name) {
      case VfoName::vfo_a: radio_.send(command::select_function(RadioFunction::vfo_a)); break;
      case VfoName::vfo_b: radio_.send(command::select_function(RadioFunction::vfo_b)); break;
      case VfoName::memory: radio_.send(command::select_function(RadioFunction::memory)); break;
      case VfoName::current: break;
      case VfoName::transmit:
      case VfoName::other: {
        const StatusReading s = status();
        const std::optional<Vfo> vfo = named_vfo(name, s);
        if (!vfo) return failed(rprt::not_available);
        // Not split, the radio transmits on the VFO it is on: nothing to do.
        if (*vfo != current_vfo(s)) radio_.send(command::select_function(function_of(*vfo)));
        break;
      }
      case VfoName::unknown: return failed(rprt::invalid_parameter);
      default: return failed(rprt::not_available);
    }
    return done();
  }

  Reply get_split_vfo() {
    const StatusReading s = status();
    std::string tx_vfo = "MEM";
    if (s.function != RadioFunction::memory) tx_vfo = transmit_vfo(s) == Vfo::a ? "VFOA" : "VFOB";
    return values({{"Split", s.split ? "1" : "0"}, {"TX VFO", tx_vfo}});
  }

  Reply set_split_vfo() {
    const std::string& split = argument(0);
    if (split != "0" && split != "1") return failed(rprt::invalid_parameter);
    switch (read_vfo_name(argument(1))) {
      case VfoName::vfo_a:
      case VfoName::vfo_b:
      case VfoName::current:
      case VfoName::transmit:
        break;
      case VfoName::unknown: return failed(rprt::invalid_parameter);
      default: return failed(rprt::not_available);
    }
    if (receiver()) return failed(rprt::not_available);
    radio_.send(command::split(split == "1"));
    return done();
  }

  Reply get_split_freq() {
    if (receiver()) return failed(rprt::not_available);
    const StatusReading s = status();
    if (s.function == RadioFunction::memory) return failed(rprt::not_available);
    return values({{"TX Frequency", std::to_string(frequency_of(other_vfo(s)))}});
  }

  Reply set_split_freq() {
    const auto hz = tunable(argument(0));
    if (!hz) return failed(rprt::invalid_parameter);
    if (receiver()) return failed(rprt::not_available);
    const RadioFunction on = function();
    if (on == RadioFunction::memory) return failed(rprt::not_available);
    send_frequency(other_vfo(on), *hz);
    return done();
  }

  // The radio sets and shows the mode of the VFO it is on: the transmit VFO's is the one the
  // line last saw or set there, with its frequency from "FA;"/"FB;". Only a mode never seen is
  // read by going over to it and back, as an operator would at the panel (refused while
  // another client keys the transmitter).
  Reply get_split_mode(bool with_frequency) {
    if (receiver()) return failed(rprt::not_available);
    const StatusReading s = status();
    if (s.function == RadioFunction::memory) return failed(rprt::not_available);
    if (const auto known = radio_.known_mode(other_vfo(s))) {
      return split_mode_reply(*known, with_frequency ? frequency_of(other_vfo(s)) : 0,
                              with_frequency);
    }
    radio_.send(command::select_function(function_of(other_vfo(s))));
    std::optional<StatusReading> there;
    try {
      there = read_status(radio_.status_answer());
    } catch (const RadioNotAnswering&) {
      radio_.send(command::select_function(s.function));  // back, whatever the radio does
      throw;
    }
    radio_.send(command::select_function(s.function));
    if (!there) throw GarbledAnswer();
    return split_mode_reply(there->mode, there->hz, with_frequency);
  }
  Reply split_mode_reply(char digit, long long hz, bool with_frequency) const {
    const auto mode = hamlib_mode_of(digit);
    if (!mode) throw GarbledAnswer();
    const std::string passband = std::to_string(normal_passband(digit, radio_.kind()));
    if (!with_frequency) return values({{"TX Mode", std::string(*mode)}, {"TX Passband", passband}});
    return values({{"TX Frequency", std::to_string(hz)},
                   {"TX Mode", std::string(*mode)},
                   {"TX Passband", passband}});
  }

  // "X" and, with the frequency first, "K": the frequency straight to the other VFO, the mode
  // by going over to it and back.
  Reply set_split_mode(std::optional<long long> hz) {
    const std::size_t first = hz ? 1 : 0;
    if (argument(first) == "?") return lines(std::string(hamlib_mode_list) + "\n");
    const auto mode = mode_argument(first);
    if (const int* refused = std::get_if<int>(&mode)) return failed(*refused);
    if (receiver()) return failed(rprt::not_available);
    const RadioFunction on = function();
    if (on == RadioFunction::memory) return failed(rprt::not_available);
    const Vfo other = other_vfo(on);
    // The mode first: refused while another client keys the transmitter, nothing has gone out.
    set_vfo_mode(radio_, on, other, std::get<char>(mode));
    if (hz) send_frequency(other, *hz);
    return done();
  }

  Reply set_split_freq_mode() {
    const auto hz = tunable(argument(0));
    if (!hz) return failed(rprt::invalid_parameter);
    return set_split_mode(hz);
  }

  std::string_view switch_list() const {
    return receiver() ? receiver_switch_list : transceiver_switch_list;
  }

  // RIT and XIT are in the status answer; the lock is not. rigctld gives the value no label.
  Reply get_func() {
    if (argument(0) == "?") {
      return lines(std::string(receiver() ? receiver_readable_switches
                                          : transceiver_readable_switches) + "\n");
    }
    const SwitchName name = read_switch_name(argument(0));
    if (name == SwitchName::rit) return values({{"", status().rit ? "1" : "0"}});
    if (name == SwitchName::xit && !receiver()) return values({{"", status().xit ? "1" : "0"}});
    return failed(name == SwitchName::unknown ? rprt::invalid_parameter : rprt::not_available);
  }

  // The radio has no levels or parameters of Hamlib's: "?" lists none. known: whether a name
  // is one of Hamlib's; nullptr takes every name for one, as rigctld's set_level does.
  Reply get_setting(bool (*known)(std::string_view)) {
    if (argument(0) == "?") return lines("\n");
    return failed(known(argument(0)) ? rprt::not_available : rprt::invalid_parameter);
  }
  Reply set_setting(bool (*known)(std::string_view)) {
    if (argument(0) == "?") return lines("\n");
    if (known != nullptr && !known(argument(0))) return failed(rprt::invalid_parameter);
    return failed(rprt::not_available);
  }

  Reply set_func() {
    if (argument(0) == "?") return lines(std::string(switch_list()) + "\n");
    const auto on = whole_number(argument(1));
    if (!on) return failed(rprt::invalid_parameter);
    switch (read_switch_name(argument(0))) {
      case SwitchName::lock: radio_.send(command::lock(*on != 0)); return done();
      case SwitchName::rit: radio_.send(command::rit(*on != 0)); return done();
      case SwitchName::xit:
        if (receiver()) break;
        radio_.send(command::xit(*on != 0));
        return done();
      default: break;
    }
    return failed(rprt::not_available);
  }

  Reply set_mem() {
    const auto channel = whole_number(argument(0));
    if (!channel || *channel < 0 || *channel > 99) return failed(rprt::invalid_parameter);
    radio_.send(command::memory_channel(static_cast<int>(*channel)));
    return done();
  }

  // UP and DN: the next memory channel in memory operation, otherwise a step of the dial.
  Reply vfo_op() {
    if (argument(0) == "?") return lines("UP DOWN \n");
    if (argument(0) == "UP") {
      radio_.send(command::step_up);
    } else if (argument(0) == "DOWN") {
      radio_.send(command::step_down);
    } else {
      return failed(is_hamlib_vfo_op(argument(0)) ? rprt::not_available
                                                 : rprt::invalid_parameter);
    }
    return done();
  }

  Reply get_ptt() {
    if (receiver()) return values({{"PTT", "0"}});
    return values({{"PTT", status().transmitting ? "1" : "0"}});
  }

  Reply set_ptt() {
    // Hamlib's 0 receive, 1 transmit, 2 transmit from the microphone, 3 with data: the radio
    // has one transmit command.
    const auto ptt = whole_number(argument(0));
    if (!ptt || *ptt < 0 || *ptt > 3) return failed(rprt::invalid_parameter);
    if (receiver()) return failed(rprt::not_available);
    radio_.send(*ptt == 0 ? command::receive : command::transmit);
    return done();
  }

  // The offset while that one (RIT or XIT) is on.
  Reply get_offset(bool StatusReading::*on, std::string_view label) {
    const StatusReading s = status();
    return values({{label, s.*on ? std::to_string(s.offset_hz) : "0"}});
  }

  // The VFO a name stands for while the radio is as the status shows; nullopt: the channel in
  // memory operation ("currVFO" there), or a name the radio has no VFO for (-11).
  static std::optional<Vfo> named_vfo(VfoName name, const StatusReading& s) {
    const bool in_memory = s.function == RadioFunction::memory;
    switch (name) {
      case VfoName::vfo_a: return Vfo::a;
      case VfoName::vfo_b: return Vfo::b;
      case VfoName::current: return in_memory ? std::nullopt : std::optional(current_vfo(s));
      case VfoName::transmit:
        if (in_memory) return std::nullopt;
        return transmit_vfo(s);
      case VfoName::other: return in_memory ? std::nullopt : std::optional(other_vfo(s));
      default: return std::nullopt;
    }
  }

  Reply get_vfo_info() {
    const VfoName name = read_vfo_name(argument(0));
    if (name == VfoName::unknown) return failed(rprt::invalid_parameter);
    const bool reachable = name == VfoName::vfo_a || name == VfoName::vfo_b ||
                           name == VfoName::current || name == VfoName::transmit ||
                           name == VfoName::other;
    if (!reachable) return failed(rprt::not_available);
    const StatusReading s = status();
    const std::optional<Vfo> vfo = named_vfo(name, s);
    if (!vfo && name != VfoName::current) return failed(rprt::not_available);
    const long long hz = vfo ? frequency_of(*vfo) : s.hz;
    const auto mode = hamlib_mode_of(s.mode);
    return values({{"Freq", std::to_string(hz)},
                   {"Mode", std::string(mode ? *mode : "None")},
                   {"Width", std::to_string(normal_passband(s.mode, radio_.kind()))},
                   {"Split", s.split ? "1" : "0"},
                   {"SatMode", "0"}});
  }

  // Both VFOs' frequencies, the mode of the one in use only: the radio shows no other.
  Reply get_rig_info() {
    const StatusReading s = status();
    RigInfoVfo a;
    a.hz = frequency_of(Vfo::a);
    RigInfoVfo b;
    b.hz = frequency_of(Vfo::b);
    if (s.function != RadioFunction::memory) {
      RigInfoVfo& on = current_vfo(s) == Vfo::a ? a : b;
      on.mode = s.mode;
      on.receiving = true;
      (s.split ? (&on == &a ? b : a) : on).transmitting = true;
    }
    return values({{"", rig_info_text(radio_.kind(), a, b, s.split)}});
  }

  Reply get_mode_bandwidths() {
    const auto digit = mode_digit(argument(0));
    if (!digit) {
      return failed(is_hamlib_mode(argument(0)) ? rprt::not_available : rprt::invalid_parameter);
    }
    return lines(mode_bandwidths_text(*digit, radio_.kind()));
  }

  // Hamlib clients ask before they set a mode. The lock would be this client's alone, which the
  // server does not keep: it is taken, and the mode stays free for every client.
  Reply set_lock_mode() {
    if (!whole_number(argument(0))) return failed(rprt::invalid_parameter);
    return done();
  }

  Reply dump_state() {
    std::string text = dump_state_lines(radio_.kind());
    // The extended answer stops before the settings; "RPRT 0" ends it instead of "done".
    if (!request_.form.extended) text += dump_state_settings(radio_.kind());
    return lines(std::move(text));
  }

  const Request& request_;
  RadioAccess& radio_;
};

}  // namespace

std::string respond(const Request& request, RadioAccess& radio) {
  Reply reply;
  try {
    reply = RequestAnswer(request, radio).carry_out();
  } catch (const RadioNotAnswering&) {
    reply = failed(rprt::timeout);
  } catch (const GarbledAnswer&) {
    reply = failed(rprt::protocol);
  } catch (const SwitchRefused&) {
    reply = failed(rprt::rejected);
  }
  return format_answer(request, reply);
}

}  // namespace tq27::rigctl
