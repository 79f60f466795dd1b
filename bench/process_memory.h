#pragma once
// A running program's memory, as /proc tells it.

#include <sys/types.h>

#include <string>

namespace tq27::bench {

// A field of /proc/PID/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long process_status_kib(pid_t pid, const std::string& field);

}  // namespace tq27::bench
