#pragma once
// A memory file on disk, as tq27-mem reads it: in the layout tq27 saves, line by line, so that
// every answer comes back byte for byte; any other file the way Alt L reads it. Either way
// it is checked by the rule Alt L checks it by, so check and Alt L agree on every file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory/memory_bank.h"

namespace tq27 {

// A fault or a note about one answer or the whole file, in printable ASCII.
struct FileRemark {
  int line = 0;  // 0: the whole file
  std::string text;
};

struct MemorySource {
  std::optional<MemoryBank> bank;  // none when the file cannot stand for 110 answers
  bool saved_layout = false;       // 110 lines as tq27 saves them
  std::vector<FileRemark> faults;  // what makes Alt L refuse the file (memory_file.h's rule)
  std::vector<FileRemark> notes;
  // Entries a load takes that are no ordinary answers (empty, an unknown mode, a frequency the
  // radio does not tune): loaded as they stand, kept as they came by export.
  std::vector<FileRemark> unusual;
};

MemorySource read_memory_source(std::string_view bytes);

// Every byte of a plain file (memory/plain_file.h); a device, a pipe or a folder is refused.
// The error text names the file and the system's reason.
struct FileBytes {
  std::optional<std::string> bytes;
  std::string error;
};
FileBytes read_plain_file(const std::string& path);

}  // namespace tq27
