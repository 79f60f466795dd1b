/*
 * Starts programs in process groups of their own and runs an Xvfb server as one of them. The
 * constructor checks PATH, passes the server the write end of a pipe through spawn and reads the
 * display number back from the other end. A server that gives no number is stopped before
 * XUnavailable carries its log out; otherwise the destructor ends the group.
 */
#include "e2e/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tq27::e2e {
namespace {

constexpr auto start_deadline = 10s;

// The display number Xvfb writes to the pipe once it accepts clients.
std::string read_display_number(int fd) {
  std::string number;
  const auto end = std::chrono::steady_clock::now() + start_deadline;
  while (std::chrono::steady_clock::now() < end) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;  // Xvfb ended
    // One read may bring only part of the number, so the pieces gather until the newline: "9" and
    // then "9\n" give "99".
    number.append(buffer, static_cast<std::size_t>(got));
    if (number.find('\n') != std::string::npos) {
      number.erase(number.find('\n'));
      return number;
    }
  }
  return {};
}

}  // namespace

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= folders.size()) {
    // After the last colon find gives npos, which min turns into the length: "/usr/bin:/bin" is
    // cut at 8 and 13, then at becomes 14 and the loop ends.
    const std::size_t end = std::min(folders.find(':', at), folders.size());
    const std::string candidate = folders.substr(at, end - at) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

void require(const std::string& program, const std::string& package) {
  if (!on_path(program)) {
    throw XUnavailable(program + " is not installed (Debian package " + package +
                       "; scripts/setup installs it)");
  }
}

pid_t spawn(std::vector<std::string> argv, const std::string& log_path,
            const std::vector<std::pair<std::string, std::string>>& environment, int keep_fd) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setpgid(0, 0);
  const int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int null = ::open("/dev/null", O_RDONLY);
  if (log < 0 || null < 0) ::_exit(127);
  ::dup2(null, STDIN_FILENO);
  ::dup2(log, STDOUT_FILENO);
  ::dup2(log, STDERR_FILENO);
  // Keeps descriptors of the test process, such as the pipe's read end, out of the program.
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != keep_fd) ::close(fd);
  }
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

void stop_group(pid_t pid) {
  // Negated below, -1 would address process 1 and 0 the caller's own group.
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  int status = 0;
  if (wait_until(2s, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) return;
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

XDisplay::XDisplay() {
  require("Xvfb", "xvfb");
  int display_pipe[2];
  if (::pipe(display_pipe) != 0) throw XUnavailable("no pipe for Xvfb's display number");
  pid_ = spawn({"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0",
                "1024x768x24", "-nolisten", "tcp"},
               dir_.file("xvfb.log"), {}, display_pipe[1]);
  ::close(display_pipe[1]);
  // Our copy of the write end is closed by now, so an Xvfb that dies gives end of file at once
  // instead of using up the deadline.
  const std::string number = read_display_number(display_pipe[0]);
  ::close(display_pipe[0]);
  if (number.empty()) {
    stop_group(pid_);
    throw XUnavailable("Xvfb did not start within 10 s: " + read_file(dir_.file("xvfb.log")));
  }
  name_ = ":" + number;
}

XDisplay::~XDisplay() { stop_group(pid_); }

}  // namespace tq27::e2e
