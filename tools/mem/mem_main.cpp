// tq27-mem: the memory file as a table of channels, and back.
#include <iostream>
#include <string>
#include <vector>

#include "mem_commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return tq27::run_memory_tool(arguments, std::cout, std::cerr);
}
