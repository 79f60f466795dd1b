#pragma once
// Running the real tools (cmake, dpkg-deb, lintian, man) from a test, and a scratch folder.

#include <set>
#include <string>
#include <string_view>

#include "support/process.h"

namespace tq27::package {

struct CommandResult {
  int status = -1;     // the exit status; -1 when it did not run or was killed
  std::string output;  // stdout and stderr together
};

// Runs `command` with sh; its stdin is /dev/null.
CommandResult run(const std::string& command);
using testing::shell_quote;

// Every regular file (and symbolic link) under `folder`, as paths relative to it.
std::set<std::string> files_under(const std::string& folder);

// A scratch folder: the tests' one TempDir.
using ScratchFolder = testing::TempDir;

}  // namespace tq27::package
