#include "console/after_screen.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/failure.h"
#include "console/operator_terminal.h"

namespace tq27 {
namespace {

void write_line(std::FILE* to, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

}  // namespace

void tell_operator(std::string_view line) {
  const std::string text = "tq27: " + printable_text(line) + "\n";
  write_line(stderr, text);
  if (isatty(STDERR_FILENO)) return;
  if (std::FILE* tty = open_operator_terminal()) {
    write_line(tty, text);
    if (tty != stdout) std::fclose(tty);
  }
}

void repeat_report(std::string_view report_line, std::string_view host_detail) {
  if (!isatty(STDOUT_FILENO)) write_line(stdout, "\n" + std::string(report_line) + "\n");
  tell_operator(report_line);
  if (!host_detail.empty()) tell_operator(host_detail);
}

}  // namespace tq27
