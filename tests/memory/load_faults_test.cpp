// Loads that end in the untrapped-error report: a file that fails its check is refused before
// the port is opened, with the first bad line named; a port that fails part-way tells how far
// the load got. What was sent, what the screen shows, and that the link is closed on the way
// out.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "memory/load_fixture.h"
#include "memory/load_memories.h"
#include "support/case_names.h"
#include "support/rerun_test.h"

namespace tq27 {
namespace {

using testing::LoadFixture;
using testing::radio_fields;
using testing::row;
using testing::saved_file;
using testing::trimmed;
using testing::with_line;

std::vector<std::string> empty_fields(int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), "");
}

struct FaultCase {
  const char* name;
  std::function<void(LoadFixture&)> arrange;
  std::string message;      // the report's message
  std::string detail;       // a piece of its host detail
  std::size_t writes = 0;   // memory writes on the line before the fault
  bool port_opened = false;  // the file was sound, so the port was opened
  friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
};

void write_fields(const std::vector<std::string>& fields) {
  LoadFixture::write_memory_file(saved_file(fields));
}

// A sound file, on a port that fails on its nth command line.
auto port_failing_at(int line) {
  return [line](LoadFixture& f) {
    write_fields(radio_fields());
    f.wire->fail_at_line = line;
  };
}

const std::string untouched = "; nothing was written to the radio";

// The file is read whole and checked before the port is opened: a file that fails is refused
// with its first fault, the menu still on the screen and the radio never touched.
const std::vector<FaultCase> fault_cases = {
    {"NoFile", [](LoadFixture&) {}, "File not found", "cannot read PVN440.MEM in "},
    {"FileIsAFolder", [](LoadFixture&) { std::filesystem::create_directory("PVN440.MEM"); },
     "Path/File access error", "it is a folder"},
    // A pipe by that name would block the open; it is refused at once.
    {"FileIsAPipe", [](LoadFixture&) { ASSERT_EQ(::mkfifo("PVN440.MEM", 0600), 0); },
     "Path/File access error", "it is not a plain file"},
    {"DanglingLink",
     [](LoadFixture&) { std::filesystem::create_symlink("nowhere.MEM", "PVN440.MEM"); },
     "File not found", "No such file"},
    {"EmptyFile", [](LoadFixture&) { LoadFixture::write_memory_file(""); },
     "Input past end of file", "holds 0 fields; a load needs 110" + untouched},
    {"FileOf105Lines", [](LoadFixture&) { write_fields(empty_fields(105)); },
     "Input past end of file", "holds 105 fields"},
    {"FileOf109SoundLines",
     [](LoadFixture&) {
       auto fields = radio_fields();
       fields.pop_back();
       write_fields(fields);
     },
     "Input past end of file", "holds 109 fields"},
    {"Byte26After100Lines",
     [](LoadFixture&) {
       LoadFixture::write_memory_file(saved_file(empty_fields(100)) + "\x1A" +
                                      saved_file(empty_fields(10)));
     },
     "Input past end of file", "holds 100 fields"},
    // A damaged entry is a value the memory write cannot take.
    {"OneHundredKilobyteLine",
     [](LoadFixture&) {
       write_fields(with_line(radio_fields(), 12, "MR0 11" + std::string(100'000, '1') + ";"));
     },
     "Illegal function call",
     "line 12 (channel 11 receive): 100007 characters where an answer has 24: \"MR0 111111"},
    {"LineFeedsWithoutCarriageReturns",
     [](LoadFixture&) {
       std::string file;
       for (const std::string& field : radio_fields()) file += "\"" + field + "\"\n";
       LoadFixture::write_memory_file(file);
     },
     "Illegal function call", "line 2 (channel 01 receive): 2834 characters where"},
    {"ByteZeroInAnAnswer",
     [](LoadFixture&) {
       std::string field = radio_fields()[3];
       field.insert(9, 1, '\0');
       write_fields(with_line(radio_fields(), 4, field));
     },
     "Illegal function call", "line 4 (channel 03 receive): holds bytes 0, which a load would drop"},
    {"CutAnswer",
     [](LoadFixture&) { write_fields(with_line(radio_fields(), 3, "MR0 020000400")); },
     "Illegal function call", "line 3 (channel 02 receive): cut short: 13 of 24 characters"},
    {"AnotherChannelsAnswer",
     [](LoadFixture&) { write_fields(with_line(radio_fields(), 5, radio_fields()[42])); },
     "Illegal function call", "line 5 (channel 04 receive): the answer of channel 42 on channel 04's line"},
    {"TransmitDataOnAReceiveLine",
     [](LoadFixture&) { write_fields(with_line(radio_fields(), 91, radio_fields()[100])); },
     "Illegal function call", "line 91 (channel 90 receive): transmit data on a receive line"},
    {"ReceiveDataOnATransmitLine",
     [](LoadFixture&) { write_fields(with_line(radio_fields(), 110, radio_fields()[99])); },
     "Illegal function call", "line 110 (channel 99 transmit): receive data on a transmit line"},
    {"AnswerRunIntoTheNext",
     [](LoadFixture&) { write_fields(with_line(radio_fields(), 7, "MR0 060000500150040;ID;;")); },
     "Illegal function call", "line 7 (channel 06 receive): a \";\" before its end"},
    {"NoSemicolonAtTheEnd",
     [](LoadFixture&) { write_fields(with_line(radio_fields(), 7, "MR0 060000500150040     ")); },
     "Illegal function call", "line 7 (channel 06 receive): no \";\" at its end"},
    {"LettersInTheFrequency",
     [](LoadFixture&) { write_fields(with_line(radio_fields(), 1, "MR0 0000035O0000010    ;")); },
     "Illegal function call", "line 1 (channel 00 receive): a frequency that is not 11 digits"},
    // Control bytes reach stderr escaped.
    {"ControlBytesInTheChannelDigits",
     [](LoadFixture&) {
       write_fields(with_line(radio_fields(), 1, "MR0 \r\n000\x1B" "4250000" "20    ;"));
     },
     "Illegal function call", "not a memory answer: \"MR0 \\x0D\\x0A000\\x1B4250000"},
    // The first of two damaged lines is named.
    {"TwoDamagedLines",
     [](LoadFixture&) {
       write_fields(with_line(with_line(radio_fields(), 50, "x"), 30, "MR0 29"));
     },
     "Illegal function call", "line 30 (channel 29 receive): cut short: 6 of 24"},
    {"DamagedLineInAShortFile",
     [](LoadFixture&) { write_fields(with_line(empty_fields(20), 8, "MR0 07")); },
     "Illegal function call", "line 8 (channel 07 receive)"},
    // A sound file, and then the port fails: how far the load got is told.
    {"PortMissing",
     [](LoadFixture& f) {
       write_fields(radio_fields());
       f.wire->fail_open = PortError::Kind::missing;
     },
     "Device unavailable", ""},
    {"HandshakeOff",
     [](LoadFixture& f) {
       write_fields(empty_fields(110));
       f.wire->lines = [](std::chrono::milliseconds) {
         return std::optional<ModemLines>(ModemLines{false, true});
       };
     },
     "Device timeout",
     "the load had written nothing, was writing channel 00, and had not written channels 01-99 "
     "and the transmit data of 90-99",
     0, true},
    {"PortFailsAtChannel41", port_failing_at(42), "Device I/O error",
     "the load had written channels 00-40, was writing channel 41, and had not written "
     "channels 42-99 and the transmit data of 90-99",
     42, true},
    {"PortFailsAtChannel99", port_failing_at(100), "Device I/O error",
     "the load had written channels 00-98, was writing channel 99, and had not written the "
     "transmit data of 90-99",
     100, true},
    {"PortFailsAtTheTransmitDataOf94", port_failing_at(105), "Device I/O error",
     "the load had written channels 00-99 and the transmit data of 90-93, was writing the "
     "transmit data of 94, and had not written the transmit data of 95-99",
     105, true},
    {"PortFailsAtTheLastLine", port_failing_at(110), "Device I/O error",
     "the load had written channels 00-99 and the transmit data of 90-98, was writing the "
     "transmit data of 99",
     110, true},
};

class LoadFault : public LoadFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LoadFault, EndsWithTheReportAndClosesTheLink) {
  const FaultCase& c = GetParam();
  c.arrange(*this);
  draw_menu();
  const std::string menu_row = row(console, 10);
  terminal.type("k");
  try {
    load_memories(console, screen_line());
    FAIL() << "the load went through";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), c.message);
    EXPECT_NE(failure.host_detail().find(c.detail), std::string::npos) << failure.host_detail();
    EXPECT_EQ(failure.host_detail().find('\x1B'), std::string::npos);
  }
  // The write the port failed on is counted: the fake line takes it, then fails.
  EXPECT_EQ(writes().size(), c.writes);
  // A channel shows on the progress row only once its write went out.
  if (c.writes == 0) {
    EXPECT_EQ(trimmed(row(console, 15)), "");
  }
  // The screen is cleared only once the port is open.
  if (c.port_opened) {
    EXPECT_NE(row(console, 10), menu_row);
    EXPECT_EQ(link_events().back(), "close");
  } else {
    EXPECT_EQ(row(console, 10), menu_row);
    EXPECT_TRUE(link_events().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFault, ::testing::ValuesIn(fault_cases),
                         tq27::testing::CaseName());

TEST_F(LoadFixture, NoFileIsReportedAsTheMemoryLayersFileNotFound) {
  try {
    load_memories(console, screen_line());
    FAIL() << "the load went through";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::file_not_found);
    EXPECT_EQ(failure.module(), Module::memory);
    // The operator learns where the program looked.
    EXPECT_NE(failure.host_detail().find(folder.string()), std::string::npos);
  }
  // The file is looked at before the port: a missing one is never a port's fault.
  EXPECT_TRUE(link_events().empty());
}

TEST_F(LoadFixture, FolderNameReachesTheDetailWithoutControlBytes) {
  const std::filesystem::path odd = folder / "radio\x1B[2J\x07";
  std::filesystem::create_directory(odd);
  std::filesystem::current_path(odd);
  try {
    load_memories(console, screen_line());
    FAIL() << "the load went through";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::file_not_found);
    EXPECT_NE(failure.host_detail().find("radio\\x1B[2J\\x07"), std::string::npos)
        << failure.host_detail();
    EXPECT_EQ(failure.host_detail().find('\x1B'), std::string::npos);
  }
}

TEST_F(LoadFixture, UnreadableFileGivesTheSystemsReason) {
  if (testing::rerun_as_normal_user()) return;  // root reads every file
  write_memory_file(saved_file(empty_fields(110)));
  std::filesystem::permissions("PVN440.MEM", std::filesystem::perms::none);
  try {
    load_memories(console, screen_line());
    FAIL() << "the load went through";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "Permission denied");
  }
  EXPECT_TRUE(writes().empty());
}

}  // namespace
}  // namespace tq27
