#pragma once
// The bytes of an answer in the form its request asked for, as Hamlib 4.5.4's rigctld writes
// them:
//   plain:     a read's values one a line ("7074000\n"); "RPRT 0\n" after anything else;
//              "RPRT n\n" for an error;
//   extended:  the command's long name and its arguments ("set_freq: 7074000"), then each
//              value with its label ("Frequency: 7074000"), each part followed by the
//              separator, and "RPRT n\n" at the end.
// "\chk_vfo" is the exception rigctld makes: no name, no "RPRT".

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rigctl/request.h"

namespace tq27::rigctl {

struct Reply {
  int code = rprt::ok;
  // Labels as rigctld has them ("Frequency", "TX VFO"); empty for a value it gives none.
  std::vector<std::pair<std::string_view, std::string>> values;
  // Lines that go out as they are ("\dump_state"), before any "RPRT".
  std::string text;
};

std::string format_answer(const Request& request, const Reply& reply);

}  // namespace tq27::rigctl
