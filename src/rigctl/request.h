#pragma once
// The requests of one line from a Hamlib network client, read as Hamlib 4.5.4's rigctld reads
// them: commands by their letters, one after another with or without blanks between them
// ("fmv", "f m"), or by their long names after a backslash ("\get_freq",
// "\set_freq 7074000"); arguments after blanks; in front of each command the extended response
// protocol's prefix: "+" for answers with labels on lines of their own, or a punctuation mark
// (";", "|", ",", ...) for the same with that mark between the parts. "#" makes the rest of the
// line a comment.
// Any bytes at all may arrive here; none of them can make the reading fail.

#include <string>
#include <string_view>
#include <vector>

namespace tq27::rigctl {

// The "RPRT" codes this program gives, Hamlib's own numbers.
namespace rprt {
inline constexpr int ok = 0;
inline constexpr int invalid_parameter = -1;  // RIG_EINVAL
inline constexpr int timeout = -5;            // RIG_ETIMEOUT
inline constexpr int protocol = -8;           // RIG_EPROTO: an answer not of the radio's layout
inline constexpr int rejected = -9;           // RIG_ERJCTED: would switch what another keys
inline constexpr int not_available = -11;     // RIG_ENAVAIL
}  // namespace rprt

enum class Command {
  quit,           // "q" or "Q": "RPRT 0", then the server closes the client
  invalid,        // not a command, or the wrong number of arguments: Request::error says why
  not_available,  // one of Hamlib's commands that this radio cannot carry out; it takes the
                  // rest of the line as its arguments
  get_freq,
  set_freq,
  get_mode,
  set_mode,
  get_vfo,
  set_vfo,
  get_split_vfo,
  set_split_vfo,
  get_split_freq,
  set_split_freq,
  get_split_mode,
  set_split_mode,
  get_split_freq_mode,
  set_split_freq_mode,
  get_ptt,
  set_ptt,
  get_rit,
  get_xit,
  get_vfo_info,
  get_powerstat,
  get_lock_mode,
  set_lock_mode,
  get_func,
  set_func,
  get_mem,
  set_mem,
  vfo_op,
  get_info,
  chk_vfo,
  dump_state,
  dump_caps,
};

// How the answer is written.
struct ResponseForm {
  bool extended = false;  // labels and a closing "RPRT 0"
  char separator = '\n';  // after each part of an extended answer
};

// How a command's answer is written, as rigctld writes it: a column of the command table.
enum class AnswerForm {
  report,           // what it writes, then "RPRT 0" (a set, most commands)
  values,           // a read: in the plain form its values alone, each ended by the separator
  values_by_line,   // the same, each value ended by "\n" whatever the separator
  report_by_line,   // values ended by "\n" whatever the separator, then "RPRT 0"
};

struct Request {
  Command command = Command::invalid;
  AnswerForm answer_form = AnswerForm::report;
  // Hamlib's long name of the command ("get_freq"); empty when it is none of Hamlib's.
  std::string_view name;
  std::vector<std::string> arguments;
  ResponseForm form;
  int error = rprt::ok;  // for Command::invalid, the "RPRT" code to give
};

// line: one line without its line end. The requests in the order they are carried out; a
// "q" or a request that cannot be read (Command::invalid) is the last, as the rest of the line
// after a mistake cannot be trusted. A line of blanks or a comment has none.
std::vector<Request> read_requests(std::string_view line);

}  // namespace tq27::rigctl
