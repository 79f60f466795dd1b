#pragma once
// tq27-mem's commands: show, export, import and check, with --help and --version. Every text
// that comes from a file reaches the terminal escaped, never as a control code.

#include <ostream>
#include <string>
#include <vector>

namespace tq27 {

// Exit statuses: 0 done; 1 bad input (nothing written), faults found by check, or a file
// that cannot be read or written; 2 a command line that does not read.
inline constexpr int exit_done = 0;
inline constexpr int exit_bad_input = 1;
inline constexpr int exit_usage = 2;

// arguments: what follows the program's name.
int run_memory_tool(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);

}  // namespace tq27
