#pragma once
// A display of its own for the end-to-end tests' X programs (Debian's Xvfb, 1024x768), and the
// programs on it started in process groups of their own, so that stopping one ends its
// children too.

#include <sys/types.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"

namespace tq27::e2e {

// X or a program on it could not be started: the reason says what is missing.
class XUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool on_path(const std::string& program);
// Throws XUnavailable naming the Debian package when `program` is not on PATH.
void require(const std::string& program, const std::string& package);

// Starts argv in a process group of its own, stdin from /dev/null, stdout and stderr into
// log_path and `environment` added; the child's pid. keep_fd stays open in the child.
pid_t spawn(std::vector<std::string> argv, const std::string& log_path,
            const std::vector<std::pair<std::string, std::string>>& environment,
            int keep_fd = -1);
// SIGTERM to the process group, SIGKILL if it has not ended within two seconds; reaped.
void stop_group(pid_t pid);

class XDisplay {
 public:
  // Throws XUnavailable when Xvfb is missing or takes no clients within 10 s.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

 private:
  TempDir dir_{"tq27-x"};
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace tq27::e2e
