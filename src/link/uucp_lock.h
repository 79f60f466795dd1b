#pragma once
// The lock-file convention that serial programs on Linux share (minicom, picocom, ser2net and
// the rest look for it): /run/lock/LCK..ttyUSB0 holds the owner's process id as ten
// characters and a newline. A lock whose process is gone is stale and may be removed.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tq27 {

// Where the lock files live, in the order they are tried.
std::vector<std::string> default_lock_folders();

// The lock file's name for a device: its real path (symbolic links followed) without "/dev/",
// any further "/" as "_": LCK..ttyUSB0, LCK..pts_3.
std::string lock_file_name(const std::string& device_path);

// The live process that holds the device's lock in any of the folders, if one does.
std::optional<pid_t> lock_holder(const std::string& device_path,
                                 const std::vector<std::string>& folders);

// Holds the device's lock file from construction to destruction.
class UucpLock {
 public:
  // Takes the lock in the first folder where a file can be made; a stale lock there is
  // removed first. Throws PortError busy, its detail naming the holder's process, when a live
  // process holds it. Where no folder lets a file be made, nothing is locked and nothing is
  // refused: flock and TIOCEXCL still keep other programs out.
  UucpLock(const std::string& device_path, const std::vector<std::string>& folders);
  ~UucpLock();
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;

  // The lock file held, or the empty text when there is none.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tq27
