// The shared lock file: taken and given back, refused while a live process holds it (naming
// that process), a stale one taken over, a folder we cannot write in skipped.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "link/serial_port.h"
#include "link/uucp_lock.h"

namespace tq27 {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string pid_text(pid_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

// The id of a process that has ended: a lock it left is stale.
pid_t dead_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

class LockFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tq27-lock-test.XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
    fs::create_directory(folder_ / "locks");
    fs::create_directory(folder_ / "dev");
    device_ = (folder_ / "dev" / "ttyUSB7").string();
    std::ofstream(device_).put('\0');
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path lock_path() const { return folder_ / "locks" / "LCK..ttyUSB7"; }
  std::vector<std::string> folders() const { return {(folder_ / "locks").string()}; }

  fs::path folder_;
  std::string device_;
};

TEST_F(LockFile, HoldsOurPidAsTenCharactersAndGoesWithTheLock) {
  {
    UucpLock lock(device_, folders());
    EXPECT_EQ(lock.path(), lock_path().string());
    EXPECT_EQ(read_file(lock_path()), pid_text(::getpid()));
  }
  EXPECT_FALSE(fs::exists(lock_path()));
  // Nothing but the lock was left in the folder.
  EXPECT_TRUE(fs::is_empty(folder_ / "locks"));
}

TEST_F(LockFile, ALiveHolderIsRefusedByName) {
  // Process 1 always runs.
  std::ofstream(lock_path()) << pid_text(1);
  try {
    UucpLock lock(device_, folders());
    FAIL() << "the lock was taken from a live process";
  } catch (const PortError& error) {
    EXPECT_EQ(error.kind(), PortError::Kind::busy);
    EXPECT_NE(std::string(error.what()).find("(process 1, lock file " + lock_path().string()),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(read_file(lock_path()), pid_text(1));
  EXPECT_EQ(lock_holder(device_, folders()), 1);
}

TEST_F(LockFile, AStaleLockIsTakenOver) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"dead process", pid_text(dead_pid())},
      {"unreadable text", "garbage\n"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(lock_path()) << c.content;
    EXPECT_EQ(lock_holder(device_, folders()), std::nullopt);
    UucpLock lock(device_, folders());
    EXPECT_EQ(read_file(lock_path()), pid_text(::getpid()));
  }
}

// Process ids come round again: a lock left by a program that died can name a process
// started since, which is running but never wrote it. Such a lock is stale; one written by a
// process after it started is not.
TEST_F(LockFile, ALockOlderThanTheProcessItNamesIsStale) {
  // A running process, ended however the test ends.
  struct Sleeper {
    pid_t pid = ::fork();
    ~Sleeper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } sleeper;
  if (sleeper.pid == 0) {
    ::pause();
    ::_exit(0);
  }
  const pid_t child = sleeper.pid;
  const struct {
    const char* name;
    std::chrono::seconds written_before_now;
    bool held;
  } cases[] = {
      {"written as the process runs", std::chrono::seconds(0), true},
      {"written an hour before the process started", std::chrono::hours(1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(lock_path()) << pid_text(child);
    fs::last_write_time(lock_path(), fs::file_time_type::clock::now() - c.written_before_now);
    if (c.held) {
      EXPECT_EQ(lock_holder(device_, folders()), child);
      EXPECT_THROW(UucpLock(device_, folders()), PortError);
      EXPECT_EQ(read_file(lock_path()), pid_text(child));
    } else {
      EXPECT_EQ(lock_holder(device_, folders()), std::nullopt);
      UucpLock lock(device_, folders());
      EXPECT_EQ(read_file(lock_path()), pid_text(::getpid()));
    }
    fs::remove(lock_path());
  }
}

TEST_F(LockFile, NoFolderToWriteInLocksNothingAndRefusesNothing) {
  UucpLock lock(device_, {(folder_ / "no-such-folder").string(), (folder_ / "locks").string()});
  // The next folder is used.
  EXPECT_EQ(lock.path(), lock_path().string());
  UucpLock none("/dev/ttyS9", {(folder_ / "no-such-folder").string()});
  EXPECT_EQ(none.path(), "");
}

TEST_F(LockFile, TheNameFollowsLinksToTheRealDevice) {
  fs::create_symlink(device_, folder_ / "radio");
  EXPECT_EQ(lock_file_name((folder_ / "radio").string()), "LCK..ttyUSB7");
  EXPECT_EQ(lock_file_name("/dev/ttyS0"), "LCK..ttyS0");
  EXPECT_EQ(lock_file_name("/dev/no/such/tty9"), "LCK..no_such_tty9");
}

}  // namespace
}  // namespace tq27
