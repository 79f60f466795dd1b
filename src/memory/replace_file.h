#pragma once
// Replacing a file whole or not at all: the new bytes go to a temporary file beside the old
// one, reach the disk, and are renamed over it. What the folder's owner set is kept: a file
// that may not be written is not replaced, the old file's mode (and, where allowed, its owner)
// carries over, and a symbolic link is written through to its target, not replaced.
//
// The temporary file is named after the file and the process writing it,
// "PVN440.MEM.tmp-<pid>-XXXXXX", so that one left behind by a process that was killed is
// known for what it is: the next replacement of the same file removes those of processes that
// have gone, and nothing else.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tq27 {

// The system calls behind a replacement; an empty member means the real one. Each behaves
// like its POSIX namesake (-1 and errno on failure), so a test can make any step fail.
struct FileSystemCalls {
  std::function<int(char* name_template)> make_temporary;  // mkstemp
  std::function<ssize_t(int fd, const void* bytes, std::size_t count)> write;
  std::function<int(int fd)> flush;  // fsync
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* name)> unlink;
  std::function<int(const char* existing, const char* new_name)> link;
};

// Whether the file replaced is kept as its backup: one generation, beside it (beside the
// target of a symbolic link), the same file with the same mode, under backup_name_for.
enum class Backup { none, keep };

// Whether a file's bytes hold anything worth a backup (the memory file: a channel). With it,
// a file that holds nothing never replaces a backup that holds something: the old backup
// stays, and the file is replaced without one. Empty: every file is worth one.
using WorthKeeping = std::function<bool(std::string_view bytes)>;

// The backup's name for a file's name: its extension changed to ".BAK" (PVN440.MEM gives
// PVN440.BAK, radio.mem radio.BAK); ".BAK" added to a name without one or ending in ".BAK"
// already. Only the last part of a path is changed.
std::string backup_name_for(const std::string& path);

// Writes bytes to path (relative to the current folder, or absolute) as above. With a backup
// the old file is linked to the backup's name (or copied there, on a file system without
// hard links) through a temporary name and a rename, after the new file is complete and
// before it is renamed into place: the file and its old backup are each replaced in one step,
// so there is no moment without either. On any failure the temporary files are removed, the
// old file (and its backup) are left as they were, and a Failure of module MEMORY carries the
// file system's message ("Disk full", "Permission denied", ...) with the path, the folder and
// the system's reason as host detail.
void replace_file(const std::string& path, std::string_view bytes,
                  const FileSystemCalls& calls = {}, Backup backup = Backup::none,
                  const WorthKeeping& worth_keeping = {});

}  // namespace tq27
