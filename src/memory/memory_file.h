#pragma once
// The memory file "PVN440.MEM" in the current folder: 110 lines, each a double quote, an
// answer's bytes unchanged, a double quote, CR LF. Lines 1-100 hold the receive answers of
// channels 00-99, lines 101-110 the transmit answers of channels 90-99. Nothing else.

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace tq27 {

struct MemoryBank;

inline constexpr char memory_file_name[] = "PVN440.MEM";

// The file's bytes for a bank, exactly as save_memory_file writes them.
std::string memory_file_bytes(const MemoryBank& bank);

// The system calls behind a save; an empty member means the real one. Each behaves like its
// POSIX namesake (-1 and errno on failure), so a test can make any step fail.
struct FileSystemCalls {
  std::function<int(char* name_template)> make_temporary;  // mkstemp
  std::function<ssize_t(int fd, const void* bytes, std::size_t count)> write;
  std::function<int(int fd)> flush;  // fsync
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* name)> unlink;
};

// Writes the bank to a new file beside PVN440.MEM ("PVN440.MEM.tmp-XXXXXX"), flushes it to
// disk and renames it over PVN440.MEM, so the old file is replaced whole or not at all. Shows
// nothing and never touches the link. On any failure the temporary file is removed, the old
// file is left as it was, and a Failure carries the file system's message ("Disk full",
// "Permission denied", ...), with the file name and the system's reason as host detail.
void save_memory_file(const MemoryBank& bank, const FileSystemCalls& calls = {});

// The operator's short text for a file-system errno: "Disk full", "Permission denied", ...
std::string file_system_message(int system_errno);

}  // namespace tq27
