#pragma once
// Reading a file that must be a plain file, as the load and tq27-mem read the memory file: a
// device or a pipe by that name could block the reader or feed it without end, and a folder
// holds no bytes, so each is refused rather than read.

#include <cstddef>
#include <string>

namespace tq27 {

// Where a file is, for a host detail: "PVN440.MEM in /home/op/radio", or the path itself
// when it is absolute.
std::string file_location(const std::string& path);

class PlainFile {
 public:
  // Opens path (relative to the current folder, or absolute) for reading. A file that is not
  // there is "File not found"; one that cannot be read or is no plain file gets the file
  // system's message ("Permission denied", "Path/File access error"). Each is a Failure of
  // module MEMORY whose host detail names the file, its folder and the reason.
  explicit PlainFile(const std::string& path);
  ~PlainFile();
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  // Up to size bytes from where the last read ended; 0 at the end. Fails as above.
  std::size_t read(char* buffer, std::size_t size);

 private:
  [[noreturn]] void fail(int error, const char* reason = nullptr);

  std::string path_;
  int fd_ = -1;
};

// Every byte of the plain file at path; fails as PlainFile does.
std::string plain_file_bytes(const std::string& path);

}  // namespace tq27
