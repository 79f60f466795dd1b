#pragma once
// What the operator is told once the terminal is restored, written where it stays in view (the
// terminal's scrollback) rather than on the program's screen, which is gone by then.

#include <string_view>

namespace tq27 {

// The untrapped-error report once more, then the host's detail, each as "tq27: <line>" on
// stderr, and on the operator's terminal too when stderr does not reach one. When stdout is
// redirected it also gets the report as printed text: a line end, the report, a line end.
void repeat_report(std::string_view report_line, std::string_view host_detail);

// "tq27: <line>" on stderr, and on the operator's terminal too when stderr does not reach one.
void tell_operator(std::string_view line);

}  // namespace tq27
