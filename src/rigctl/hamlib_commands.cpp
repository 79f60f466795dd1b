#include "rigctl/hamlib_commands.h"

#include <algorithm>
#include <iterator>

namespace tq27::rigctl {
namespace {

constexpr Command na = Command::not_available;
constexpr AnswerForm values = AnswerForm::values;
constexpr AnswerForm by_line = AnswerForm::values_by_line;

// In the order of Hamlib's own table. Letters that rigctld reads as a response separator
// ("*" of reset) cannot reach it, here as there. A few long names have a byte of their own
// above 127 (0x8f for dump_state), as Hamlib's clients may send them.
constexpr HamlibCommand commands[] = {
    {'F', "set_freq", Command::set_freq, 1},
    {'f', "get_freq", Command::get_freq, 0, values},
    {'M', "set_mode", Command::set_mode, 2},
    {'m', "get_mode", Command::get_mode, 0, values},
    {'I', "set_split_freq", Command::set_split_freq, 1},
    {'i', "get_split_freq", Command::get_split_freq, 0, values},
    {'X', "set_split_mode", Command::set_split_mode, 2},
    {'x', "get_split_mode", Command::get_split_mode, 0, values},
    {'K', "set_split_freq_mode", Command::set_split_freq_mode, 3},
    {'k', "get_split_freq_mode", Command::get_split_freq_mode, 0, values},
    {'S', "set_split_vfo", Command::set_split_vfo, 2},
    {'s', "get_split_vfo", Command::get_split_vfo, 0, values},
    {'N', "set_ts", na, 0},
    {'n', "get_ts", na, 0},
    {'L', "set_level", Command::set_level, 2},
    {'l', "get_level", Command::get_level, 1, values},
    {'U', "set_func", Command::set_func, 2},
    {'u', "get_func", Command::get_func, 1, values},
    {'P', "set_parm", Command::set_parm, 2},
    {'p', "get_parm", Command::get_parm, 1, values},
    {'G', "vfo_op", Command::vfo_op, 1},
    {'g', "scan", na, 0},
    {'A', "set_trn", Command::set_trn, 1},
    {'a', "get_trn", Command::get_trn, 0, values},
    {'R', "set_rptr_shift", na, 0},
    {'r', "get_rptr_shift", na, 0},
    {'O', "set_rptr_offs", na, 0},
    {'o', "get_rptr_offs", na, 0},
    {'C', "set_ctcss_tone", na, 0},
    {'c', "get_ctcss_tone", na, 0},
    {'D', "set_dcs_code", na, 0},
    {'d', "get_dcs_code", na, 0},
    {0, "set_ctcss_sql", na, 0},
    {0, "get_ctcss_sql", na, 0},
    {0, "set_dcs_sql", na, 0},
    {0, "get_dcs_sql", na, 0},
    {'V', "set_vfo", Command::set_vfo, 1},
    {'v', "get_vfo", Command::get_vfo, 0, values},
    {'T', "set_ptt", Command::set_ptt, 1},
    {'t', "get_ptt", Command::get_ptt, 0, values},
    {'E', "set_mem", Command::set_mem, 1},
    {'e', "get_mem", Command::get_mem, 0, values},
    {'H', "set_channel", na, 0},
    {'h', "get_channel", na, 0},
    {'B', "set_bank", na, 0},
    {'_', "get_info", Command::get_info, 0, values},
    // RIT and XIT are read from the status answer and switched with "U"; setting an offset
    // would take the radio's RC and then one RU or RD for every 10 Hz.
    {'J', "set_rit", na, 0},
    {'j', "get_rit", Command::get_rit, 0, values},
    {'Z', "set_xit", na, 0},
    {'z', "get_xit", Command::get_xit, 0, values},
    {'Y', "set_ant", na, 0},
    {'y', "get_ant", na, 0},
    {0, "set_powerstat", na, 0},
    {'\x88', "get_powerstat", Command::get_powerstat, 0, by_line},
    {0, "send_dtmf", na, 0},
    {0, "recv_dtmf", na, 0},
    {'*', "reset", na, 0},
    // Never a client's bytes straight to the radio.
    {'w', "send_cmd", na, 0},
    {'W', "send_cmd_rx", na, 0},
    {'b', "send_morse", na, 0},
    {0, "stop_morse", na, 0},
    {0, "wait_morse", na, 0},
    {0, "send_voice_mem", na, 0},
    {0, "get_dcd", na, 0},
    // A client may set them; the server keeps one pace for every client and twiddles nothing.
    {0, "set_twiddle", Command::set_twiddle, 1},
    {0, "get_twiddle", Command::get_twiddle, 0, by_line},
    {0, "uplink", na, 0},
    {0, "set_cache", Command::set_cache, 1},
    {0, "get_cache", Command::get_cache, 0, by_line},
    {'2', "power2mW", na, 0},
    {'4', "mW2power", na, 0},
    {'1', "dump_caps", Command::dump_caps, 0},
    {'3', "dump_conf", Command::dump_conf, 0},
    {'\x8f', "dump_state", Command::dump_state, 0, values},
    {'\xf0', "chk_vfo", Command::chk_vfo, 0},
    // The VFO on every command line: this server answers "0" to \chk_vfo and stays without.
    {0, "set_vfo_opt", na, 0},
    {'\xf3', "get_vfo_info", Command::get_vfo_info, 1, values},
    {0, "get_rig_info", Command::get_rig_info, 0, by_line},
    {0, "get_vfo_list", Command::get_vfo_list, 0, by_line},
    {0, "get_modes", Command::get_modes, 0, by_line},
    {0, "get_clock", na, 0},
    {0, "set_clock", na, 0},
    // rigctld ends on it; this server is not a client's to end.
    {0, "halt", na, 0},
    // Answered at once: the server does not hold a client's next requests back.
    {0, "pause", Command::pause, 1},
    {0, "password", na, 0},
    {0, "get_mode_bandwidths", Command::get_mode_bandwidths, 1, AnswerForm::report_by_line},
    // rigctld's separator is one for all its clients; here each request's own prefix says it.
    {0, "set_separator", na, 0},
    {0, "get_separator", Command::get_separator, 0, AnswerForm::report_by_line},
    // Hamlib clients ask before they set a mode; the server never locks it.
    {0, "set_lock_mode", Command::set_lock_mode, 1},
    {0, "get_lock_mode", Command::get_lock_mode, 0, AnswerForm::report_by_line},
    {0, "send_raw", na, 0},
};

template <typename Match>
const HamlibCommand* find_command(Match match) {
  const auto found = std::find_if(std::begin(commands), std::end(commands), match);
  return found == std::end(commands) ? nullptr : &*found;
}

}  // namespace

const HamlibCommand* find_command_letter(char letter) {
  if (letter == 0) return nullptr;
  return find_command([letter](const HamlibCommand& c) { return c.letter == letter; });
}

const HamlibCommand* find_command_name(std::string_view name) {
  return find_command([name](const HamlibCommand& c) { return c.name == name; });
}

}  // namespace tq27::rigctl
