#pragma once
// Replacing a file whole or not at all: the new bytes go to a temporary file beside the old
// one, reach the disk, and are renamed over it. What the folder's owner set is kept: a file
// that may not be written is not replaced, the old file's mode (and, where allowed, its owner)
// carries over, and a symbolic link is written through to its target, not replaced.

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
};

// Writes bytes to path (relative to the current folder, or absolute) as above. On any failure
// the temporary file is removed, the old file is left as it was, and a Failure of module
// MEMORY carries the file system's message ("Disk full", "Permission denied", ...) with the
// path, the folder and the system's reason as host detail.
void replace_file(const std::string& path, std::string_view bytes,
                  const FileSystemCalls& calls = {});

}  // namespace tq27
