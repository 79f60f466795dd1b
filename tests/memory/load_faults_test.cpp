// Loads that end in the untrapped-error report: what was sent before, what the screen shows,
// and that the link is closed on the way out.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "console/failure.h"
#include "memory/load_fixture.h"
#include "memory/load_memories.h"
#include "support/case_names.h"
#include "support/rerun_test.h"

namespace tq27 {
namespace {

using testing::LoadFixture;
using testing::row;
using testing::saved_file;
using testing::trimmed;

std::vector<std::string> empty_fields(int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), "");
}

struct FaultCase {
  const char* name;
  std::function<void(LoadFixture&)> arrange;
  std::string message;         // the report's message
  std::size_t writes;          // memory writes on the line before the fault
  bool menu_stays;             // the fault came before the screen was cleared
  bool port_opened = true;
  friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
};

const std::vector<FaultCase> fault_cases = {
    {"NoFile", [](LoadFixture&) {}, "File not found", 0, true},
    {"FileIsAFolder", [](LoadFixture&) { std::filesystem::create_directory("PVN440.MEM"); },
     "Path/File access error", 0, true},
    // A pipe by that name would block the open; it is refused at once.
    {"FileIsAPipe", [](LoadFixture&) { ASSERT_EQ(::mkfifo("PVN440.MEM", 0600), 0); },
     "Path/File access error", 0, true},
    {"DanglingLink",
     [](LoadFixture&) { std::filesystem::create_symlink("nowhere.MEM", "PVN440.MEM"); },
     "File not found", 0, true},
    {"EmptyFile", [](LoadFixture&) { LoadFixture::write_memory_file(""); },
     "Input past end of file", 0, false},
    {"FileOf105Lines",
     [](LoadFixture&) { LoadFixture::write_memory_file(saved_file(empty_fields(105))); },
     "Input past end of file", 105, false},
    {"FileOf109Lines",
     [](LoadFixture&) { LoadFixture::write_memory_file(saved_file(empty_fields(109))); },
     "Input past end of file", 109, false},
    {"Byte26After100Lines",
     [](LoadFixture&) {
       LoadFixture::write_memory_file(saved_file(empty_fields(100)) + "\x1A" +
                                      saved_file(empty_fields(10)));
     },
     "Input past end of file", 100, false},
    // The link is opened first: a port that is not there ends the load before the file is
    // looked at, so a missing file is not what the report says.
    {"PortMissing", [](LoadFixture& f) { f.wire->fail_open = PortError::Kind::missing; }, "Device unavailable", 0,
     true, false},
    {"HandshakeOff",
     [](LoadFixture& f) {
       LoadFixture::write_memory_file(saved_file(empty_fields(110)));
       f.wire->lines = [](std::chrono::milliseconds) {
         return std::optional<ModemLines>(ModemLines{false, true});
       };
     },
     "Device timeout", 0, false},
};

class LoadFault : public LoadFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LoadFault, EndsWithTheReportAndClosesTheLink) {
  const FaultCase& c = GetParam();
  c.arrange(*this);
  draw_menu();
  const std::string menu_row = row(console, 10);
  terminal.type("k");
  try {
    load_memories(run);
    FAIL() << "the load went through";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), c.message);
  }
  EXPECT_EQ(writes().size(), c.writes);
  // A channel shows on the progress row only once its write went out.
  if (c.writes == 0) {
    EXPECT_EQ(trimmed(row(console, 15)), "");
  }
  if (c.menu_stays) {
    EXPECT_EQ(row(console, 10), menu_row);
  } else {
    EXPECT_NE(row(console, 10), menu_row);
  }
  // Whatever happened, no port is left open.
  EXPECT_EQ(link_events().empty(), !c.port_opened);
  if (c.port_opened) {
    EXPECT_EQ(link_events().back(), "close");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFault, ::testing::ValuesIn(fault_cases),
                         tq27::testing::CaseName());

TEST_F(LoadFixture, NoFileIsReportedAsTheMemoryLayersFileNotFound) {
  try {
    load_memories(run);
    FAIL() << "the load went through";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::file_not_found);
    EXPECT_EQ(failure.module(), Module::memory);
    // The operator learns where the program looked.
    EXPECT_NE(failure.host_detail().find(folder.string()), std::string::npos);
  }
  EXPECT_EQ(link_events(), (std::vector<std::string>{"open /dev/fake-com2 4800,n,8,1", "close"}));
}

TEST_F(LoadFixture, FolderNameReachesTheDetailWithoutControlBytes) {
  const std::filesystem::path odd = folder / "radio\x1B[2J\x07";
  std::filesystem::create_directory(odd);
  std::filesystem::current_path(odd);
  try {
    load_memories(run);
    FAIL() << "the load went through";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::file_not_found);
    EXPECT_NE(failure.host_detail().find("radio\\x1B[2J\\x07"), std::string::npos)
        << failure.host_detail();
    EXPECT_EQ(failure.host_detail().find('\x1B'), std::string::npos);
  }
}

TEST_F(LoadFixture, ShortFileWritesEveryEarlierChannelFirst) {
  // 105 lines: channels 00-99 and the transmit data of 90-94, then the report.
  std::vector<std::string> fields;
  for (int line = 1; line <= 105; ++line) fields.push_back("MR" + std::to_string(line));
  write_memory_file(saved_file(fields));
  try {
    load_memories(run);
    FAIL() << "the load went through";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::input_past_end_of_file);
  }
  const auto sent = writes();
  ASSERT_EQ(sent.size(), 105u);
  EXPECT_EQ(sent.front(), "MW1;\r");
  EXPECT_EQ(sent.back(), "MW105;\r");
  // The last progress row stands: the transmit row of line 105.
  EXPECT_EQ(trimmed(row(console, 15)).substr(0, 38),
            std::string(14, ' ') + "Transmit Memory Channel ");
  EXPECT_EQ(trimmed(row(console, 18)), "");  // never got to the closing texts
}

TEST_F(LoadFixture, UnreadableFileGivesTheSystemsReason) {
  if (testing::rerun_as_normal_user()) return;  // root reads every file
  write_memory_file(saved_file(empty_fields(110)));
  std::filesystem::permissions("PVN440.MEM", std::filesystem::perms::none);
  try {
    load_memories(run);
    FAIL() << "the load went through";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "Permission denied");
  }
  EXPECT_TRUE(writes().empty());
}

}  // namespace
}  // namespace tq27
