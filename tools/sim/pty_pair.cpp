#include "pty_pair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tq27sim {
namespace {

std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::string PtyPair::open() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return failed("posix_openpt");
  if (::grantpt(master_) != 0) return failed("grantpt");
  if (::unlockpt(master_) != 0) return failed("unlockpt");
  char name[256];
  if (::ptsname_r(master_, name, sizeof name) != 0) return failed("ptsname");
  slave_path_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return failed("open the slave");
  termios settings{};
  if (::tcgetattr(slave_, &settings) != 0) return failed("tcgetattr");
  ::cfmakeraw(&settings);
  // The radio's side of the line, 4800 baud 8N2: tq27 names it once (link's
  // radio_line_settings); the simulator is the radio, apart from src/, and keeps its own.
  ::cfsetispeed(&settings, B4800);
  ::cfsetospeed(&settings, B4800);
  settings.c_cflag |= CSTOPB | CLOCAL | CREAD;
  if (::tcsetattr(slave_, TCSANOW, &settings) != 0) return failed("tcsetattr");
  return {};
}

void PtyPair::close() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = master_ = -1;
}

std::string make_link(const std::string& path, const std::string& target) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) return path + " exists and is not a symbolic link";
    if (::unlink(path.c_str()) != 0) return failed("remove the old link");
  }
  if (::symlink(target.c_str(), path.c_str()) != 0) return failed("symlink");
  return {};
}

void remove_link(const std::string& path, const std::string& target) {
  char points_to[512];
  const ssize_t length = ::readlink(path.c_str(), points_to, sizeof points_to - 1);
  if (length < 0) return;
  if (std::string(points_to, static_cast<std::size_t>(length)) == target) ::unlink(path.c_str());
}

}  // namespace tq27sim
