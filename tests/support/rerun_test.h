#pragma once
// Some tests need a normal user (root may open any file) and some need root (to mount a
// small file system). Rather than skip where they cannot run, such a test runs itself again
// in a child process under a command that makes it so: setpriv drops root to nobody, and
// unshare gives a normal user root's powers in a private user and mount namespace. The
// child's result is the test's result.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tq27::testing {

// Set in the child, so that a wrapper that did not change who runs it fails the test instead
// of running it again and again.
inline constexpr const char* rerun_variable = "TQ27_TEST_RERUN";

// Runs the current test again, alone, in a child under `wrapper` (a command and its options,
// ending before the program) and fails this test unless the child ran it and it passed.
inline void rerun_current_test_under(const std::vector<std::string>& wrapper) {
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test.test_suite_name()) + "." + test.name();
  if (std::getenv(rerun_variable) != nullptr) {
    ADD_FAILURE() << wrapper.front() << " did not give " << name << " what it needs";
    return;
  }
  // A copy of the test program in a folder anyone may enter: the build folder may not be.
  char folder[] = "/tmp/tq27-rerun.XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path program = std::filesystem::path(folder) / "tests";
  std::filesystem::copy_file("/proc/self/exe", program);
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  std::filesystem::permissions(program, std::filesystem::perms(0755));

  std::vector<std::string> words = wrapper;
  words.push_back(program.string());
  words.push_back("--gtest_filter=" + name);
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    ::close(output[0]);
    ::close(output[1]);
    if (::chdir("/") != 0) ::_exit(126);
    ::setenv(rerun_variable, "1", 1);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) said.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  }
  ::close(output[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  const bool ran = said.find("[  PASSED  ] 1 test.") != std::string::npos;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && ran)
      << name << " under " << wrapper.front() << " (status " << status << "):\n"
      << said;
}

// As root: runs the current test again as nobody. True when it did (the caller returns).
inline bool rerun_as_normal_user() {
  if (::geteuid() != 0) return false;
  rerun_current_test_under({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  return true;
}

// As a normal user: runs the current test again as root of a private user and mount
// namespace. True when it did (the caller returns).
inline bool rerun_as_root_in_private_namespace() {
  if (::geteuid() == 0) return false;
  rerun_current_test_under({"unshare", "--user", "--map-root-user", "--mount", "--"});
  return true;
}

}  // namespace tq27::testing
