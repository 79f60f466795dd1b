#pragma once
// Every command tq27 sends to the radio, a row each, and the builders of their lines. A
// command the radio takes both bare (a query, "FA;") and with an argument (a set,
// "FA00014250000;") has a row for each. A line is a row's when it begins with the row's
// letters, ends with ";", and carries something between them exactly when the row has an
// argument; where the radio's reading of the argument matters (a set that goes out beside a
// waiting answer, a query whose pause a set shares, the mode a set gives), the argument must
// also be of the row's shape.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "link/pause_counts.h"
#include "link/radio_access.h"
#include "link/status_layout.h"

namespace tq27 {

// What stands between a command's letters and its ";".
enum class Argument {
  bare,            // nothing: "IF;"
  hertz,           // eleven digits: "FA00014250000;"
  digit,           // one digit: "MD3;"
  channel,         // a blank (the bank's column) or a digit, then two digits: "MC 05;"
  memory_address,  // four characters, the bank, its blank column, the channel: "MR0005;"
  memory_data,     // what a memory answer holds from its bank digit on, as it came
};

// What a command going out does to what tq27 knows of the radio's status (KnownStatus): its
// function (VFO A, B, memory), split and transmitter, and each VFO's mode. Any but a query
// also makes the radio's recent answers stale (RecentAnswers).
enum class StatusEffect {
  asks,      // a query: changes nothing
  keeps,     // a frequency, channel or memory write: leaves the function, split and transmitter
  mode,      // as keeps, and sets the mode of the VFO the radio is on
  function,  // "FN0;" to "FN2;": selects VFO A, B or memory
  split,     // "SP0;" / "SP1;"
  transmit,  // "TX;"
  receive,   // "RX;"
  forgets,   // may change anything the status tells
};

// How a command takes part in sharing a pause (RadioLine's sets inside a settle).
enum class PauseSharing {
  alone,  // neither
  hosts,  // a query in whose settle, once its answer is whole, a set may go out
  joins,  // a set that may go out there: the radio never answers it
};

struct RadioCommand {
  std::string_view letters;
  Argument argument;
  bool answered;  // the radio answers it, its answer beginning with the same letters
  int pause;      // settle counts between it and the take of its answer (0: none of its own)
  StatusEffect status;
  bool poll_query;  // one of the status display's poll: its answers are kept for the clients
  PauseSharing sharing;
};

// The rows, with the builder of each line (command:: below). The status poll's "MR" pauses as
// the poll's other queries do (pause_counts::status_query), the read-out's as its row says.
namespace radio_command_rows {
using enum Argument;
using enum StatusEffect;
using enum PauseSharing;
using namespace pause_counts;
inline constexpr std::array<RadioCommand, 19> rows{{
    // letters, argument, answered, pause, status, poll query, sharing; and the builder
    {"ID", bare,           true,  identification, asks,     false, alone},  // identification
    {"IF", bare,           true,  status_query,   asks,     true,  hosts},  // status_query
    {"FA", bare,           true,  status_query,   asks,     true,  hosts},  // vfo_query
    {"FB", bare,           true,  status_query,   asks,     true,  hosts},  // vfo_query
    {"MR", memory_address, true,  memory_query,   asks,     false, hosts},  // *_memory_query
    {"FA", hertz,          false, 0,              keeps,    false, joins},  // vfo_frequency
    {"FB", hertz,          false, 0,              keeps,    false, joins},  // vfo_frequency
    {"MC", channel,        false, 0,              keeps,    false, joins},  // memory_channel
    {"MW", memory_data,    false, memory_write,   keeps,    false, alone},  // memory_write
    {"MD", digit,          false, 0,              mode,     false, joins},  // set_mode
    {"FN", digit,          false, 0,              function, false, joins},  // select_function
    {"SP", digit,          false, 0,              split,    false, joins},  // split
    {"TX", bare,           false, 0,              transmit, false, joins},  // transmit
    {"RX", bare,           false, 0,              receive,  false, joins},  // receive
    {"RT", digit,          false, 0,              forgets,  false, joins},  // rit
    {"XT", digit,          false, 0,              forgets,  false, joins},  // xit
    {"LK", digit,          false, 0,              forgets,  false, joins},  // lock
    {"UP", bare,           false, 0,              forgets,  false, joins},  // step_up
    {"DN", bare,           false, 0,              forgets,  false, joins},  // step_down
}};
}  // namespace radio_command_rows
inline constexpr const auto& radio_commands = radio_command_rows::rows;

// The row of a command line (see the top of this file); nullptr for a line of none.
const RadioCommand* radio_command_of(std::string_view line);
// The row with these letters, bare (Argument::bare) or not; nullptr for none.
const RadioCommand* radio_command(std::string_view letters, bool with_argument);
// What stands between the line's letters and its last character.
std::string_view argument_of(std::string_view line);
// True when the line is its row's and its argument is of the row's shape.
bool well_formed(const RadioCommand& row, std::string_view line);

// What the line does to the known status: its row's, and forgets for a line of no row.
StatusEffect status_effect(std::string_view line);
// "IF;", "FA;", "FB;": the status poll's queries.
bool is_poll_query(std::string_view line);
// A query whose settle a set may share (the poll's, and a well-formed "MR0005;"): its answer
// begins with the query's letters.
bool hosts_sets(std::string_view line);
// True for a set the TS-440S (and the R-5000) never answers, so that it may go out while the
// answer to an earlier query is still in the receive buffer (nothing of its own joins it
// there): a well-formed line of a row that joins a pause, "FA"/"FB" with 11 digits, "MD n",
// "FN n", "SP n", "RT n", "XT n", "LK n", "MC nn" (a blank or digit before the channel), "TX",
// "RX", "UP", "DN". Queries, the memory write (the load's own, with its longer pause) and
// anything the program does not send are false.
bool radio_never_answers(std::string_view line);

namespace command {
inline constexpr std::string_view identification = "ID;";
inline constexpr std::string_view status_query = "IF;";
inline constexpr std::string_view vfo_a_query = "FA;";
inline constexpr std::string_view vfo_b_query = "FB;";
// "FA;" or "FB;".
std::string_view vfo_query(Vfo vfo);
// Transmit and receive (a TS-440S; status_layout::transmitting tells which).
inline constexpr std::string_view transmit = "TX;";
inline constexpr std::string_view receive = "RX;";
// A step of the dial (the next channel in memory operation).
inline constexpr std::string_view step_up = "UP;";
inline constexpr std::string_view step_down = "DN;";
// "MR00" + the status answer's channel + ";".
std::string status_memory_query(std::string_view if_answer);
// "MR00" + channel_text + ";" for channels 0-99.
std::string receive_memory_query(int channel);
// "MR10" + channel_text + ";" for channels 90-99.
std::string transmit_memory_query(int channel);
// "F" + vfo_text + "000" + hz_digits + ";", vfo_text as typed (the status display's F1).
std::string set_frequency(std::string_view vfo_text, std::string_view hz_digits);
// "FA" or "FB" and the frequency as eleven digits of whole hertz: "FA00007074000;". hz is
// within the radio's tuning range.
std::string vfo_frequency(Vfo vfo, long long hz);
// "MD" + mode_key + ";".
std::string set_mode(std::string_view mode_key);
// "MD" + the mode digit ("1" LSB to "6" FSK) + ";".
std::string set_mode(char digit);
// "SP1;" split on, "SP0;" off.
std::string split(bool on);
// "SP1;" when the status answer shows split off ("0"), "SP0;" when on ("1"), else nothing.
std::optional<std::string> toggle_split(std::string_view if_answer);
// "FN0;" VFO A, "FN1;" VFO B, "FN2;" memory.
std::string select_function(RadioFunction function);
// The next function after the status answer's: "FN1;", "FN2;", "FN0;" from "0", "1", "2", else
// nothing.
std::optional<std::string> step_function(std::string_view if_answer);
// "LK1;" / "LK0;": the front panel's lock.
std::string lock(bool on);
// "RT1;" / "RT0;" and "XT1;" / "XT0;": the RIT and the XIT.
std::string rit(bool on);
std::string xit(bool on);
// "MC 05;": the blank stands where the memory commands have their bank column.
std::string memory_channel(int channel);
// "MW" + memory_payload(field), ending at the payload's first ";" so that one field is never
// more than one command, and with a ";" added where it has none, so that it never runs into
// the next command either.
std::string memory_write(std::string_view field);
}  // namespace command

}  // namespace tq27
