#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace tq27sim::testing {
namespace {

std::string simulator_binary() {
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "tq27-sim").string();
}

}  // namespace

SimProcess::SimProcess(std::vector<std::string> args) {
  args.insert(args.begin(), simulator_binary());
  process_ = tq27::testing::ChildProcess(std::move(args));
  // The path line; an early end of the output means the simulator refused to start.
  pty_path_ = process_.read_line();
}

Port::Port(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path);
  termios settings{};
  ::tcgetattr(fd_, &settings);
  ::cfmakeraw(&settings);
  ::tcsetattr(fd_, TCSANOW, &settings);
  ::tcflush(fd_, TCIFLUSH);  // a fresh port hears nothing of an earlier period
}

Port::~Port() {
  if (fd_ >= 0) ::close(fd_);
}

void Port::write(std::string_view bytes) {
  arrivals_.clear();
  written_ = std::chrono::steady_clock::now();
  if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("short write to the pty");
  }
}

bool Port::read_some(std::string& into, std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      until - std::chrono::steady_clock::now());
  if (left.count() < 0) return false;
  pollfd line{fd_, POLLIN, 0};
  if (::poll(&line, 1, static_cast<int>(left.count()) + 1) <= 0) return false;
  if ((line.revents & POLLIN) == 0) return false;
  char buffer[1024];
  const ssize_t got = ::read(fd_, buffer, sizeof buffer);
  if (got <= 0) return false;
  const auto at = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - written_);
  for (ssize_t i = 0; i < got; ++i) arrivals_.push_back(at);
  into.append(buffer, static_cast<std::size_t>(got));
  return true;
}

std::string Port::read(std::size_t count, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  std::string text;
  while (text.size() < count && read_some(text, until)) {
  }
  return text;
}

std::string Port::read_until(std::string_view ending, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  std::string text;
  while (!(text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0) &&
         read_some(text, until)) {
  }
  return text;
}

std::string Port::drain(std::chrono::milliseconds quiet) {
  std::string text;
  while (read_some(text, std::chrono::steady_clock::now() + quiet)) {
  }
  return text;
}

}  // namespace tq27sim::testing
