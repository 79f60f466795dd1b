#include "shell/program.h"

int main() { return tq27::run_program(); }
