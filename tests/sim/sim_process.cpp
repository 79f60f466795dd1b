#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tq27sim::testing {
namespace {

std::string simulator_binary() {
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "tq27-sim").string();
}

}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = "/tmp/tq27-sim-test.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void spit(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string logged(const std::string& log_text, std::string_view direction) {
  std::istringstream lines(log_text);
  std::string line;
  std::string bytes;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string time;
    std::string kind;
    std::string hex;
    if (!(fields >> time >> kind >> hex) || kind != direction) continue;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
  }
  return bytes;
}

SimProcess::SimProcess(std::vector<std::string> args) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  args.insert(args.begin(), simulator_binary());
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The path line; an early end of the pipe means the simulator refused to start.
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') pty_path_ += c;
  ::close(out[0]);
}

SimProcess::~SimProcess() { stop(); }

int SimProcess::stop(int signal) {
  if (pid_ > 0) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
  }
  return status_;
}

int SimProcess::wait_exit(std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (pid_ > 0) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      pid_ = -1;
      break;
    }
    if (std::chrono::steady_clock::now() >= until) return -1;
    std::this_thread::sleep_for(5ms);
  }
  return status_;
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
