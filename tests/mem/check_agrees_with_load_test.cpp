// tq27-mem check and Alt L judge a memory file by one rule: check finds no fault in exactly the
// files that Alt L loads, and Alt L refuses every other one before it writes anything.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "mem_commands.h"
#include "memory/load_fixture.h"
#include "memory/load_memories.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

using namespace std::string_literals;
using testing::radio_fields;
using testing::saved_file;
using testing::with_line;

struct FileCase {
  const char* name;
  std::string bytes;
  bool loads;
};

std::string sound() { return saved_file(radio_fields()); }

std::string with_bytes(int line, std::string field) {
  return saved_file(with_line(radio_fields(), line, std::move(field)));
}

const std::vector<FileCase> file_cases = {
    {"Sound", sound(), true},
    {"SavedWithoutARadio", saved_file(std::vector<std::string>(110, "")), true},
    {"ChannelsNeverStored",
     with_bytes(3, "MR0 020000000000000    ;"), true},
    {"UnknownModeDigit", with_bytes(9, "MR0 080000703000090    ;"), true},
    {"FrequencyTheRadioDoesNotTune", with_bytes(9, "MR0 089999999999930    ;"), true},
    {"RadiosOwnColumnsHoldAnything", with_bytes(9, "MR0 080000703000030xyz?;"), true},
    {"CommasBetweenFields",
     [] {
       std::string file;
       for (const std::string& field : radio_fields()) file += "\"" + field + "\",";
       return file;
     }(),
     true},
    {"LinesAfterThe110th", sound() + "\"MR0 55EXTRA\"\r\ngarbage", true},
    {"ShortFile", saved_file(std::vector<std::string>(105, "")), false},
    {"Byte26After100Lines",
     saved_file(std::vector<std::string>(100, "")) + "\x1A" +
         saved_file(std::vector<std::string>(10, "")),
     false},
    {"OneHundredKilobyteLine", with_bytes(12, "MR0 11" + std::string(100'000, '1') + ";"), false},
    {"LineFeedsOnly",
     [] {
       std::string file;
       for (const std::string& field : radio_fields()) file += "\"" + field + "\"\n";
       return file;
     }(),
     false},
    // A line feed ends no field: the field after the first runs on over the rest of the file.
    {"LineFeedsOnlyAllEmpty",
     [] {
       std::string file;
       for (int line = 0; line < 110; ++line) file += "\"\"\n";
       return file;
     }(),
     false},
    {"LineFeedsOnlyWithoutQuotes",
     [] {
       std::string file;
       for (const std::string& field : radio_fields()) file += field + "\n";
       return file;
     }(),
     false},
    {"LineFeedsAfterTheFiftiethLine",
     [] {
       std::string file;
       int line = 0;
       for (const std::string& field : radio_fields()) {
         file += "\"" + field + (++line <= 50 ? "\"\r\n" : "\"\n");
       }
       return file;
     }(),
     false},
    {"LineFeedsOnTheLastLineOnly", sound().substr(0, sound().size() - 2) + "\n", true},
    // Without its byte 0 the answer would be whole: the file does not hold it so.
    {"ByteZeroInAWholeAnswer",
     with_bytes(4, "MR0 03000040\0" "0075030    ;"s), false},
    {"EmptyFieldHoldingAByteZero", with_bytes(4, "\0"s), false},
    // Saved so, it is one line; read as Alt L reads it, the quote ends the field early.
    {"QuoteInTheRadiosOwnColumns", with_bytes(9, "MR0 080000703000030\"   ;"), false},
    {"AnotherChannelsAnswer", with_bytes(5, radio_fields()[42]), false},
    {"ReceiveDataOnATransmitLine", with_bytes(101, radio_fields()[90]), false},
    {"CutAnswer", with_bytes(2, "MR0 01000037"), false},
    {"StrayByteBeforeTheAnswer", with_bytes(2, "?" + radio_fields()[1].substr(0, 23)), false},
};

class CheckAndLoad : public testing::LoadFixture, public ::testing::WithParamInterface<FileCase> {};

TEST_P(CheckAndLoad, AgreeOnTheFile) {
  write_memory_file(GetParam().bytes);
  std::ostringstream out;
  std::ostringstream err;
  const int checked = run_memory_tool({"check", "PVN440.MEM"}, out, err);
  EXPECT_EQ(checked, GetParam().loads ? exit_done : exit_bad_input) << err.str();

  terminal.type("k");
  bool loaded = true;
  try {
    load_memories(console, screen_line());
  } catch (const Failure& failure) {
    loaded = false;
    EXPECT_TRUE(link_events().empty()) << failure.host_detail();
    // Check names the report Alt L gives.
    const std::string report = std::string(failure.what());
    EXPECT_TRUE(err.str().find("Alt L would stop with \"" + report + "\"") != std::string::npos ||
                err.str().find("Alt L would stop here with \"" + report + "\"") !=
                    std::string::npos)
        << err.str().substr(0, 600) << "\nAlt L: " << failure.what();
    // And names no other.
    const std::string told = err.str();
    EXPECT_EQ(told.find("Alt L would stop"), told.rfind("Alt L would stop")) << told.substr(0, 600);
  }
  EXPECT_EQ(loaded, GetParam().loads);
  EXPECT_EQ(writes().size(), GetParam().loads ? 110u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, CheckAndLoad, ::testing::ValuesIn(file_cases),
                         tq27::testing::CaseName());

}  // namespace
}  // namespace tq27
