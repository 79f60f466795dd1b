#include "support/process.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tq27::testing {

TempDir::TempDir(std::string_view prefix) {
  std::string pattern = "/tmp/" + std::string(prefix) + ".XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::vector<LoggedChunk> logged_chunks(std::string_view log_text) {
  std::vector<LoggedChunk> chunks;
  std::istringstream lines{std::string(log_text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    LoggedChunk chunk;
    std::string hex;
    if (!(fields >> chunk.seconds >> chunk.kind)) continue;
    fields >> hex;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      chunk.bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

std::string logged_bytes(std::string_view log_text, std::string_view direction) {
  std::string bytes;
  for (const LoggedChunk& chunk : logged_chunks(log_text)) {
    if (chunk.kind == direction) bytes += chunk.bytes;
  }
  return bytes;
}

std::string shell_quote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> output_lines(const std::string& shell_command) {
  std::vector<std::string> lines;
  std::FILE* pipe = ::popen(shell_command.c_str(), "r");
  if (pipe == nullptr) return lines;
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  ::pclose(pipe);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::string& stdout_path,
                           bool with_stderr) {
  const pid_t parent = ::getpid();
  int pipe_ends[2] = {-1, -1};
  if (stdout_path.empty() && ::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);  // the child must not write our buffered output a second time
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    if (stdout_path.empty()) {
      ::dup2(pipe_ends[1], STDOUT_FILENO);
      ::close(pipe_ends[0]);
      ::close(pipe_ends[1]);
    } else if (std::freopen(stdout_path.c_str(), "w", stdout) == nullptr) {
      ::_exit(127);
    }
    if (with_stderr && ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) ::_exit(127);
    std::vector<char*> words;
    for (auto& word : argv) words.push_back(word.data());
    words.push_back(nullptr);
    ::execvp(words[0], words.data());
    ::_exit(127);
  }
  if (stdout_path.empty()) {
    ::close(pipe_ends[1]);
    output_ = pipe_ends[0];
  }
}

ChildProcess::~ChildProcess() {
  stop();
  if (output_ >= 0) ::close(output_);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)),
      status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    stop();
    if (output_ >= 0) ::close(output_);
    pid_ = std::exchange(other.pid_, -1);
    output_ = std::exchange(other.output_, -1);
    status_ = other.status_;
  }
  return *this;
}

std::string ChildProcess::read_line() {
  std::string line;
  char c = 0;
  for (;;) {
    const ssize_t n = output_ < 0 ? 0 : ::read(output_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1 || c == '\n') return line;
    line += c;
  }
}

void ChildProcess::reap(int wait_status) {
  status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  pid_ = -1;
}

int ChildProcess::stop(int signal) {
  if (pid_ > 0) {
    ::kill(pid_, signal);
    int wait_status = 0;
    while (::waitpid(pid_, &wait_status, 0) < 0 && errno == EINTR) {
    }
    reap(wait_status);
  }
  return status_;
}

bool ChildProcess::has_ended() {
  int wait_status = 0;
  if (pid_ > 0 && ::waitpid(pid_, &wait_status, WNOHANG) == pid_) reap(wait_status);
  return pid_ <= 0;
}

int ChildProcess::wait_exit(std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (pid_ > 0) {
    int wait_status = 0;
    if (::waitpid(pid_, &wait_status, WNOHANG) == pid_) {
      reap(wait_status);
      break;
    }
    if (std::chrono::steady_clock::now() >= until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

}  // namespace tq27::testing
