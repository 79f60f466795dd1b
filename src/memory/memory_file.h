#pragma once
// The memory file "PVN440.MEM" in the current folder: 110 lines, each a double quote, an
// answer's bytes unchanged, a double quote, CR LF. Lines 1-100 hold the receive answers of
// channels 00-99, lines 101-110 the transmit answers of channels 90-99. Nothing else.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory/memory_bank.h"

#include "memory/replace_file.h"

namespace tq27 {

inline constexpr char memory_file_name[] = "PVN440.MEM";
inline constexpr int memory_file_lines = 110;

// The file's bytes for a bank, exactly as save_memory_file writes them.
std::string memory_file_bytes(const MemoryBank& bank);

// Writes the bank to path (PVN440.MEM in the current folder unless told) through
// replace_file: a new file beside the old one, flushed to disk and renamed over it, so the old
// file is replaced whole or not at all; a write-protected file is refused, the old file's
// mode is kept, and a symbolic link is written through to its target. Shows nothing and
// never touches the link. On any failure the old file is left as it was and a Failure
// carries the file system's message ("Disk full", "Permission denied", ...).
void save_memory_file(const MemoryBank& bank, const FileSystemCalls& calls = {},
                      const std::string& path = memory_file_name);

// The bank held by bytes in exactly the layout save_memory_file writes; nullopt when the
// bytes are in any other shape. An answer holding a double quote, CR and LF can make the
// lines readable in more than one way: each line is then taken to end at the first place it
// can, and ambiguous is set. Either way, saving the bank gives back the same bytes.
struct SavedFileReading {
  MemoryBank bank;
  bool ambiguous = false;
};
std::optional<SavedFileReading> bank_from_saved_file(std::string_view bytes);

// The text fields of a memory file the way Alt L reads them (FieldReader), at most the 110
// a load takes; fewer when the file ends sooner.
std::vector<std::string> loaded_fields(std::string_view bytes);

}  // namespace tq27
