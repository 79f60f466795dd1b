#pragma once
// The simulator's end of the line: a pseudo-terminal whose slave is the program's port.

#include <string>

namespace tq27sim {

class PtyPair {
 public:
  PtyPair() = default;
  ~PtyPair() { close(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // Opens the master (non-blocking), sets the slave raw and holds it open, so that the
  // master keeps working while the program has the port closed. Empty text on success.
  std::string open();
  void close();

  int master() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

// A symbolic link at `path` to `target`, replacing an old symbolic link there (a real file is
// left alone and reported). Empty text on success.
std::string make_link(const std::string& path, const std::string& target);
// Removes the link if it still points at `target`.
void remove_link(const std::string& path, const std::string& target);

}  // namespace tq27sim
