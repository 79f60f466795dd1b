// The memory file's bytes, and the save that writes them beside the old file and renames them
// over it: on a failure the old file stays whole and nothing is left behind.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "memory/memory_bank.h"
#include "memory/memory_file.h"
#include "memory/memory_fixture.h"
#include "support/case_names.h"
#include "support/rerun_test.h"

namespace tq27 {
namespace {

using memory_testing::full_bank;
using memory_testing::InFreshFolder;
using memory_testing::silent_bank;

std::string quoted_lines(const std::vector<std::string>& answers) {
  std::string bytes;
  for (const auto& answer : answers) bytes += "\"" + answer + "\"\r\n";
  return bytes;
}

// The file's lines as the order of the bank: channels 00-99 received, then 90-99 transmitted.
std::vector<std::string> answers_in_file_order(const MemoryBank& bank) {
  std::vector<std::string> answers(bank.receive_answer.begin(), bank.receive_answer.end());
  for (int channel = 90; channel <= 99; ++channel) {
    answers.push_back(bank.transmit_answer_of(channel));
  }
  return answers;
}

TEST(MemoryFileBytes, NoRadioGivesFourHundredFortyBytesOfEmptyLines) {
  const std::string bytes = memory_file_bytes(silent_bank());
  EXPECT_EQ(bytes.size(), 440u);
  std::string expected;
  for (int line = 0; line < 110; ++line) expected += "\"\"\r\n";
  EXPECT_EQ(bytes, expected);
}

TEST(MemoryFileBytes, ReceiveLinesComeFirstThenTheSplitChannelsTransmitLines) {
  const MemoryBank bank = full_bank();
  const std::string bytes = memory_file_bytes(bank);
  EXPECT_EQ(bytes, quoted_lines(answers_in_file_order(bank)));
  EXPECT_EQ(bytes.size(), 440u + 110u * 24u);
  // Line 1 is channel 00, line 100 channel 99, line 101 the transmit data of 90.
  EXPECT_EQ(bytes.substr(0, 28), "\"MR0 000001420000020    ;\"\r\n");
  EXPECT_EQ(bytes.substr(99 * 28, 28), "\"MR0 990001429990020    ;\"\r\n");
  EXPECT_EQ(bytes.substr(100 * 28, 28), "\"MR1 900001439000010    ;\"\r\n");
  EXPECT_EQ(bytes.substr(109 * 28), "\"MR1 990001439990010    ;\"\r\n");
}

TEST(MemoryFileBytes, AnswersAreWrittenByteForByte) {
  MemoryBank bank = silent_bank();
  // Byte 26 (the old end-of-file mark), NUL, high bytes, stray bytes around an answer, a late
  // answer's tail, a quote and a line end: none is dropped, doubled or translated.
  bank.receive_answer[0] = std::string("MR0 00\x1a", 7);
  bank.receive_answer[1] = std::string("\0\xff\x80", 3);
  bank.receive_answer[2] = "?;" + full_bank().receive_answer[2] + "\r\n";
  bank.receive_answer[99] = "a\"b";
  bank.transmit_answer_of(95) = std::string(1, '\x1a');
  const std::string bytes = memory_file_bytes(bank);
  EXPECT_EQ(bytes, quoted_lines(answers_in_file_order(bank)));
  EXPECT_EQ(bytes.size(), 440u + 7 + 3 + 28 + 3 + 1);
  EXPECT_EQ(bytes.substr(0, 11), std::string("\"MR0 00\x1a\"\r\n", 11));
  EXPECT_EQ(bytes.substr(11, 7), std::string("\"\0\xff\x80\"\r\n", 7));
}

TEST(MemoryFileBytes, ModeLabelsAreNotStored) {
  MemoryBank bank = full_bank();
  const std::string before = memory_file_bytes(bank);
  for (auto& label : bank.mode_label) label = "XYZ";
  EXPECT_EQ(memory_file_bytes(bank), before);
}

class SaveMemoryFile : public InFreshFolder {};

TEST_F(SaveMemoryFile, CreatesTheFileAndLeavesNothingElse) {
  save_memory_file(silent_bank());
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(silent_bank()));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"PVN440.MEM"});
}

TEST_F(SaveMemoryFile, ReplacesALongerOldFileWhole) {
  const std::string old_file = std::string(20000, 'x') + "\"old\"\r\n";
  write_file("PVN440.MEM", old_file);
  write_file("OTHER.MEM", "kept");
  const MemoryBank bank = full_bank();
  save_memory_file(bank);
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(bank));
  EXPECT_EQ(read_file("PVN440.BAK"), old_file);
  EXPECT_EQ(read_file("OTHER.MEM"), "kept");
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"OTHER.MEM", "PVN440.BAK", "PVN440.MEM"}));
}

TEST_F(SaveMemoryFile, SavingAgainWritesTheSameFile) {
  const MemoryBank bank = full_bank();
  save_memory_file(bank);
  save_memory_file(bank);
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(bank));
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"PVN440.BAK", "PVN440.MEM"}));
}

// A read-out the radio did not answer saves 110 empty lines: the good file before it is one
// rename away.
TEST_F(SaveMemoryFile, KeepsTheFileItReplacesAsPVN440BakOneGenerationDeep) {
  const std::string good = memory_file_bytes(full_bank());
  write_file("PVN440.MEM", good);
  ASSERT_EQ(::chmod("PVN440.MEM", 0640), 0);
  save_memory_file(silent_bank());
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(silent_bank()));
  EXPECT_EQ(read_file("PVN440.BAK"), good);
  struct stat status {};
  ASSERT_EQ(::stat("PVN440.BAK", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // The file the first save wrote holds no channel: the next save leaves the good backup.
  MemoryBank third = full_bank();
  third.receive_answer[5] = "";
  save_memory_file(third);
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(third));
  EXPECT_EQ(read_file("PVN440.BAK"), good);
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"PVN440.BAK", "PVN440.MEM"}));
  // One that holds channels becomes the backup as ever.
  save_memory_file(full_bank());
  EXPECT_EQ(read_file("PVN440.BAK"), memory_file_bytes(third));
}

// What the folder holds before a save, and what the save leaves: the last file that held
// channels is always one of the two.
struct BackupCase {
  const char* name;
  std::optional<std::string> file;
  std::optional<std::string> backup;
  std::string saved;
  std::string backup_after;
};

class SaveBackup : public InFreshFolder, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(SaveBackup, NeverGivesUpTheLastFileThatHeldChannels) {
  if (GetParam().file) write_file("PVN440.MEM", *GetParam().file);
  if (GetParam().backup) write_file("PVN440.BAK", *GetParam().backup);
  const auto bank = bank_from_saved_file(GetParam().saved);
  ASSERT_TRUE(bank.has_value());
  save_memory_file(bank->bank);
  EXPECT_EQ(read_file("PVN440.MEM"), GetParam().saved);
  EXPECT_EQ(read_file("PVN440.BAK"), GetParam().backup_after);
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"PVN440.BAK", "PVN440.MEM"}));
}

const std::string good = memory_file_bytes(full_bank());
const std::string silent = memory_file_bytes(silent_bank());
const std::string one_channel = [] {
  MemoryBank bank = silent_bank();
  bank.receive_answer[7] = full_bank().receive_answer[7];
  return memory_file_bytes(bank);
}();

INSTANTIATE_TEST_SUITE_P(
    Table, SaveBackup,
    ::testing::Values(
        BackupCase{"SilentSavedOverGood", good, std::nullopt, silent, good},
        BackupCase{"SilentSavedAgain", silent, good, silent, good},
        BackupCase{"GoodSavedOverSilentKeepsTheGoodBackup", silent, good, good, good},
        BackupCase{"AnEmptyFileNeverReplacesAGoodBackup", "", good, silent, good},
        BackupCase{"OneChannelIsWorthABackup", one_channel, good, silent, one_channel},
        BackupCase{"NothingToLoseEither", silent, silent, good, silent},
        BackupCase{"SilentOverSilentWithoutABackup", silent, std::nullopt, silent, silent},
        BackupCase{"GoodOverGood", one_channel, good, good, one_channel}),
    testing::CaseName());

// Whenever a step of the save changes the folder, both the file and its backup are there, so
// a save cut off at any point leaves both.
TEST_F(SaveMemoryFile, NeverLeavesAMomentWithoutTheFileOrItsBackup) {
  write_file("PVN440.MEM", "\"first\"\r\n");
  write_file("PVN440.BAK", "\"older\"\r\n");
  std::vector<std::string> missing;
  const auto look = [&](const char* step) {
    for (const char* name : {"PVN440.MEM", "PVN440.BAK"}) {
      if (!std::filesystem::exists(name)) missing.push_back(std::string(name) + " " + step);
    }
  };
  FileSystemCalls calls;
  calls.rename = [&](const char* from, const char* to) {
    look("before a rename");
    const int result = ::rename(from, to);
    look("after a rename");
    return result;
  };
  calls.link = [&](const char* existing, const char* new_name) {
    look("before a link");
    return ::link(existing, new_name);
  };
  calls.unlink = [&](const char* name) {
    const int result = ::unlink(name);
    look("after an unlink");
    return result;
  };
  save_memory_file(full_bank(), calls);
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_EQ(read_file("PVN440.BAK"), "\"first\"\r\n");
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(full_bank()));
}

// A process that has ended, and whose id no process holds yet.
pid_t gone_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A save killed part-way leaves its temporary file; the name says whose it was.
TEST_F(SaveMemoryFile, TemporaryFileIsNamedAfterTheFileAndTheProcess) {
  std::vector<std::string> names;
  FileSystemCalls calls;
  calls.make_temporary = [&names](char* name_template) {
    names.emplace_back(name_template);
    return ::mkstemp(name_template);
  };
  save_memory_file(full_bank(), calls);
  EXPECT_EQ(names, std::vector<std::string>{"PVN440.MEM.tmp-" + std::to_string(::getpid()) +
                                            "-XXXXXX"});
}

TEST_F(SaveMemoryFile, RemovesTheTemporaryFilesOfSavesWhoseProcessHasGone) {
  const std::string gone = std::to_string(gone_process());
  const std::string alive = std::to_string(::getpid());
  write_file("PVN440.MEM", "\"old\"\r\n");
  const std::vector<std::string> stale = {
      "PVN440.MEM.tmp-" + gone + "-a1B2c3",
      "PVN440.BAK.tmp-" + gone + "-Zz9Yy8",  // a backup's, from a save killed while linking
  };
  const std::vector<std::string> kept = {
      "PVN440.MEM.tmp-" + alive + "-a1B2c3",  // a live process's
      "PVN440.MEM.tmp-1-a1B2c3",              // init's: alive, whoever runs the test
      "PVN440.MEM.tmp-a1B2c3",                // no process named
      "PVN440.MEM.tmp-" + gone + "-a1B2",     // not six letters
      "PVN440.MEM.tmp-" + gone + "-a1B2c3x",
      "PVN440.MEM.tmp-" + gone + "-a1-2c3",
      "PVN440.MEM.tmp-0" + gone + "-a1B2c3",  // not how a process id is written
      "PVN440.MEM.tmp--a1B2c3",
      "OTHER.MEM.tmp-" + gone + "-a1B2c3",    // another file's
      "xPVN440.MEM.tmp-" + gone + "-a1B2c3",
      "PVN440.MEM.tmp-" + gone + "-a1B2c3.txt",
  };
  for (const std::string& name : stale) write_file(name, "half a save");
  for (const std::string& name : kept) write_file(name, "not ours to remove");
  // Only plain files: a folder or a link by such a name is left alone.
  const std::string folder = "PVN440.MEM.tmp-" + gone + "-folder";
  const std::string link = "PVN440.MEM.tmp-" + gone + "-linked";
  std::filesystem::create_directory(folder);
  std::filesystem::create_symlink("OTHER.MEM.tmp-" + gone + "-a1B2c3", link);

  save_memory_file(full_bank());
  std::vector<std::string> expected = kept;
  for (const char* name : {"PVN440.BAK", "PVN440.MEM"}) expected.emplace_back(name);
  expected.push_back(folder);
  expected.push_back(link);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_names(), expected);
  for (const std::string& name : kept) EXPECT_EQ(read_file(name), "not ours to remove") << name;
}

// Beside the target of a symbolic link, where its saves leave them.
TEST_F(SaveMemoryFile, RemovesStaleTemporaryFilesBesideTheLinksTarget) {
  const std::string gone = std::to_string(gone_process());
  std::filesystem::create_directory("radio");
  std::filesystem::create_symlink("radio/ts440.mem", "PVN440.MEM");
  write_file("radio/ts440.mem.tmp-" + gone + "-abcdef", "half a save");
  save_memory_file(full_bank());
  EXPECT_FALSE(std::filesystem::exists("radio/ts440.mem.tmp-" + gone + "-abcdef"));
  EXPECT_EQ(read_file("radio/ts440.mem"), memory_file_bytes(full_bank()));
}

struct BackupNameCase {
  const char* name;
  std::string path;
  std::string backup;
};

class BackupName : public ::testing::TestWithParam<BackupNameCase> {};

TEST_P(BackupName, ChangesTheExtensionToBak) {
  EXPECT_EQ(backup_name_for(GetParam().path), GetParam().backup);
}

INSTANTIATE_TEST_SUITE_P(
    Names, BackupName,
    ::testing::Values(BackupNameCase{"MemoryFile", "PVN440.MEM", "PVN440.BAK"},
                      BackupNameCase{"LowerCase", "radio.mem", "radio.BAK"},
                      BackupNameCase{"TwoDots", "a/b.c.mem", "a/b.c.BAK"},
                      BackupNameCase{"NoExtension", "radio", "radio.BAK"},
                      BackupNameCase{"LeadingDotOnly", ".radio", ".radio.BAK"},
                      BackupNameCase{"DotInTheFolderOnly", "dir.v2/PVN440", "dir.v2/PVN440.BAK"},
                      BackupNameCase{"AlreadyABackup", "x.BAK", "x.BAK.BAK"},
                      BackupNameCase{"AlreadyABackupInLowerCase", "x.bak", "x.bak.BAK"}),
    tq27::testing::CaseName());

TEST_F(SaveMemoryFile, IsReadableLikeAnyNewFile) {
  const mode_t previous = ::umask(022);
  save_memory_file(silent_bank());
  ::umask(previous);
  EXPECT_EQ(std::filesystem::status("PVN440.MEM").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

TEST_F(SaveMemoryFile, CarriesOnThroughShortWritesAndInterruptions) {
  FileSystemCalls calls;
  int call = 0;
  calls.write = [&call](int fd, const void* bytes, std::size_t count) -> ssize_t {
    // Every third call is interrupted; the others take at most 7 bytes.
    if (++call % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, bytes, std::min<std::size_t>(count, 7));
  };
  const MemoryBank bank = full_bank();
  save_memory_file(bank, calls);
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(bank));
}

// What the folder's owner set stays as it was: the file's mode, its link, its write protection.
TEST_F(SaveMemoryFile, KeepsTheModeTheOldFileHad) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
    write_file("PVN440.MEM", "\"old\"\r\n");
    ASSERT_EQ(::chmod("PVN440.MEM", mode), 0);
    const mode_t previous = ::umask(022);
    save_memory_file(full_bank());
    ::umask(previous);
    struct stat status {};
    ASSERT_EQ(::stat("PVN440.MEM", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(full_bank()));
  }
}

TEST_F(SaveMemoryFile, WritesThroughASymbolicLinkToItsTarget) {
  std::filesystem::create_directory("radio");
  write_file("radio/ts440.mem", "\"old\"\r\n");
  std::filesystem::create_symlink("radio/ts440.mem", "PVN440.MEM");
  save_memory_file(full_bank());
  EXPECT_TRUE(std::filesystem::is_symlink("PVN440.MEM"));
  EXPECT_EQ(std::filesystem::read_symlink("PVN440.MEM"), "radio/ts440.mem");
  EXPECT_EQ(read_file("radio/ts440.mem"), memory_file_bytes(full_bank()));
  // The backup is of the target, beside it; the temporary file stood there too, and is gone.
  EXPECT_EQ(read_file("radio/ts440.BAK"), "\"old\"\r\n");
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"PVN440.MEM", "radio"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("radio"),
                          std::filesystem::directory_iterator()),
            2);
}

TEST_F(SaveMemoryFile, FollowsAChainOfLinksAndCreatesWhatADanglingOnePointsAt) {
  std::filesystem::create_directory("a");
  std::filesystem::create_symlink("a/link2", "PVN440.MEM");
  std::filesystem::create_symlink("new.mem", "a/link2");  // relative to a/
  save_memory_file(silent_bank());
  EXPECT_TRUE(std::filesystem::is_symlink("PVN440.MEM"));
  EXPECT_TRUE(std::filesystem::is_symlink("a/link2"));
  EXPECT_EQ(read_file("a/new.mem"), memory_file_bytes(silent_bank()));
}

TEST_F(SaveMemoryFile, ALinkToItselfIsRefused) {
  std::filesystem::create_symlink("PVN440.MEM", "PVN440.MEM");
  EXPECT_THROW(save_memory_file(silent_bank()), Failure);
  EXPECT_TRUE(std::filesystem::is_symlink("PVN440.MEM"));
}

TEST_F(SaveMemoryFile, SavesToAPathOfItsOwn) {
  std::filesystem::create_directory("backups");
  save_memory_file(full_bank(), {}, "backups/monday.mem");
  EXPECT_EQ(read_file("backups/monday.mem"), memory_file_bytes(full_bank()));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"backups"});
}

// A write-protected PVN440.MEM: the rename would replace it although writing into it is
// refused.
TEST_F(SaveMemoryFile, AWriteProtectedFileIsNotReplaced) {
  if (testing::rerun_as_normal_user()) return;  // root may write into any file
  const std::string old_file = "\"old\"\r\n";
  write_file("PVN440.MEM", old_file);
  ASSERT_EQ(::chmod("PVN440.MEM", 0444), 0);
  try {
    save_memory_file(full_bank());
    FAIL() << "a write-protected file was replaced";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "Permission denied");
    EXPECT_NE(failure.host_detail().find("writing into PVN440.MEM"), std::string::npos)
        << failure.host_detail();
  }
  EXPECT_EQ(read_file("PVN440.MEM"), old_file);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"PVN440.MEM"});
}

// One step of the save fails the way the system would report it.
struct FailureCase {
  const char* name;
  int system_errno;
  std::string message;
  FileSystemCalls (*calls)(int system_errno);
  friend void PrintTo(const FailureCase& failure_case, std::ostream* out) {
    *out << failure_case.name;
  }
};

FileSystemCalls failing_create(int e) {
  FileSystemCalls calls;
  calls.make_temporary = [e](char*) {
    errno = e;
    return -1;
  };
  return calls;
}

// Part of the file reaches the disk before the write fails.
FileSystemCalls failing_write(int e) {
  FileSystemCalls calls;
  calls.write = [e, written = std::size_t{0}](int fd, const void* bytes,
                                               std::size_t count) mutable -> ssize_t {
    if (written >= 1000) {
      errno = e;
      return -1;
    }
    const ssize_t taken = ::write(fd, bytes, std::min<std::size_t>(count, 500));
    written += static_cast<std::size_t>(taken);
    return taken;
  };
  return calls;
}

FileSystemCalls write_taking_nothing(int) {
  FileSystemCalls calls;
  calls.write = [](int, const void*, std::size_t) -> ssize_t { return 0; };
  return calls;
}

FileSystemCalls failing_flush(int e) {
  FileSystemCalls calls;
  calls.flush = [e](int) {
    errno = e;
    return -1;
  };
  return calls;
}

// The descriptor is closed all the same, as close(2) does.
FileSystemCalls failing_close(int e) {
  FileSystemCalls calls;
  calls.close = [e](int fd) {
    ::close(fd);
    errno = e;
    return -1;
  };
  return calls;
}

FileSystemCalls failing_rename(int e) {
  FileSystemCalls calls;
  calls.rename = [e](const char*, const char*) {
    errno = e;
    return -1;
  };
  return calls;
}

FileSystemCalls failing_link(int e) {
  FileSystemCalls calls;
  calls.link = [e](const char*, const char*) {
    errno = e;
    return -1;
  };
  return calls;
}

class FailedSave : public InFreshFolder, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedSave, LeavesTheOldFileWholeAndReportsTheSystemsMessage) {
  // One channel, so that the old file is worth the backup the save makes of it.
  MemoryBank old_bank = silent_bank();
  old_bank.receive_answer[3] = full_bank().receive_answer[3];
  const std::string old_file = memory_file_bytes(old_bank);
  const std::string old_backup = "\"the save before\"\r\n";
  write_file("PVN440.MEM", old_file);
  write_file("PVN440.BAK", old_backup);
  const FailureCase& failure_case = GetParam();
  try {
    save_memory_file(full_bank(), failure_case.calls(failure_case.system_errno));
    FAIL() << "the save reported success";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), failure_case.message);
    EXPECT_EQ(failure.code(), ErrorCode::file_system);
    EXPECT_EQ(failure.module(), Module::memory);
    EXPECT_NE(failure.host_detail().find("PVN440.MEM"), std::string::npos);
    EXPECT_NE(failure.host_detail().find(folder_.string()), std::string::npos);
    EXPECT_NE(failure.host_detail().find(std::strerror(failure_case.system_errno)),
              std::string::npos)
        << failure.host_detail();
  }
  EXPECT_EQ(read_file("PVN440.MEM"), old_file);
  EXPECT_EQ(read_file("PVN440.BAK"), old_backup);
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"PVN440.BAK", "PVN440.MEM"}));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedSave,
    ::testing::Values(
        FailureCase{"create_read_only", EROFS, "Permission denied", failing_create},
        FailureCase{"create_forbidden", EACCES, "Permission denied", failing_create},
        FailureCase{"create_no_inodes", ENOSPC, "Disk full", failing_create},
        FailureCase{"write_disk_full", ENOSPC, "Disk full", failing_write},
        FailureCase{"write_quota", EDQUOT, "Disk full", failing_write},
        FailureCase{"write_io_error", EIO, "Device I/O error", failing_write},
        FailureCase{"write_takes_nothing", ENOSPC, "Disk full", write_taking_nothing},
        FailureCase{"flush_io_error", EIO, "Device I/O error", failing_flush},
        FailureCase{"flush_disk_full", ENOSPC, "Disk full", failing_flush},
        FailureCase{"close_io_error", EIO, "Device I/O error", failing_close},
        FailureCase{"backup_link_io_error", EIO, "Device I/O error", failing_link},
        FailureCase{"backup_link_no_room", ENOSPC, "Disk full", failing_link},
        FailureCase{"rename_forbidden", EACCES, "Permission denied", failing_rename},
        FailureCase{"rename_onto_folder", EISDIR, "Path/File access error", failing_rename}),
    tq27::testing::CaseName());

// A file system without hard links (FAT on a memory stick) gets a copy with the same mode.
TEST_F(SaveMemoryFile, WithoutHardLinksTheBackupIsACopy) {
  for (const int system_errno : {EPERM, EOPNOTSUPP, EMLINK}) {
    std::filesystem::remove("PVN440.BAK");
    write_file("PVN440.MEM", "\"old\"\r\n");
    ASSERT_EQ(::chmod("PVN440.MEM", 0604), 0);
    save_memory_file(full_bank(), failing_link(system_errno));
    EXPECT_EQ(read_file("PVN440.BAK"), "\"old\"\r\n") << std::strerror(system_errno);
    struct stat status {};
    ASSERT_EQ(::stat("PVN440.BAK", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"PVN440.BAK", "PVN440.MEM"}));
  }
}

// The system itself refuses: a file-size limit makes write(2) fail with EFBIG part-way, as a
// full disk would, with no privilege needed.
TEST_F(SaveMemoryFile, FileSizeLimitFailsLeavingTheOldFileWhole) {
  const std::string old_file = "\"old\"\r\n";
  write_file("PVN440.MEM", old_file);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    save_memory_file(full_bank());
  } catch (const Failure& failure) {
    message = failure.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previous_handler);
  EXPECT_EQ(message, "Disk full");
  EXPECT_EQ(read_file("PVN440.MEM"), old_file);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"PVN440.MEM"});
}

// A real small file system, full or read-only. Mounting needs privilege: the test runs in a
// mount namespace of its own, so nothing is seen outside it; a normal user runs it again as
// root of a private user namespace (rerun_).
class SaveOnSmallFileSystem : public InFreshFolder {
 protected:
  void SetUp() override {
    InFreshFolder::SetUp();
    rerun_ = testing::rerun_as_root_in_private_namespace();
    if (rerun_) return;
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
    }
    if (::mount("tq27-test", folder_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    mounted_ = true;
    // The process's folder is still the one under the mount; enter the tmpfs.
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    if (mounted_) {
      std::filesystem::current_path("/");
      ::umount2(folder_.c_str(), MNT_DETACH);
    }
    InFreshFolder::TearDown();
  }

  // Writes a filler file until the file system has no room left.
  static void fill_up() {
    std::FILE* filler = std::fopen("FILLER", "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }

  bool mounted_ = false;
  bool rerun_ = false;  // the test has run in a child
};

TEST_F(SaveOnSmallFileSystem, FullDiskKeepsTheOldFile) {
  if (rerun_) return;
  const std::string old_file = memory_file_bytes(silent_bank());
  write_file("PVN440.MEM", old_file);
  fill_up();
  try {
    save_memory_file(full_bank());
    FAIL() << "the save reported success on a full disk";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "Disk full");
  }
  EXPECT_EQ(read_file("PVN440.MEM"), old_file);
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"FILLER", "PVN440.MEM"}));
  // With room made, the same save goes through.
  std::filesystem::remove("FILLER");
  save_memory_file(full_bank());
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(full_bank()));
}

TEST_F(SaveOnSmallFileSystem, ReadOnlyDiskKeepsTheOldFile) {
  if (rerun_) return;
  const std::string old_file = memory_file_bytes(silent_bank());
  write_file("PVN440.MEM", old_file);
  ASSERT_EQ(::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  try {
    save_memory_file(full_bank());
    FAIL() << "the save reported success on a read-only disk";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "Permission denied");
  }
  EXPECT_EQ(read_file("PVN440.MEM"), old_file);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"PVN440.MEM"});
}

}  // namespace
}  // namespace tq27
