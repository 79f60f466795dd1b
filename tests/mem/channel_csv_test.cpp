// The memory channels as a CHIRP CSV and back: the layout written, every fault of a table
// named by line and column, and nothing lost on the way out and back in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_csv.h"
#include "channel_table_reader.h"
#include "memory/memory_file.h"
#include "memory/memory_fixture.h"
#include "memory/memory_row.h"
#include "memory_source.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

using memory_testing::full_bank;
using memory_testing::silent_bank;

const std::string header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "Mode,TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

// Every channel empty, as the radio answers for channels never stored.
MemoryBank empty_bank() {
  MemoryBank bank;
  for (int channel = 0; channel < memory_channels; ++channel) {
    MemoryRow row;
    row.channel = channel;
    store_row(bank, row);
  }
  return bank;
}

std::string receive(int channel, std::uint64_t hz, char mode) {
  return memory_answer(MemoryData::receive, channel, ChannelSetting{hz, mode});
}
std::string transmit(int channel, std::uint64_t hz, char mode) {
  return memory_answer(MemoryData::transmit, channel, ChannelSetting{hz, mode});
}

// The file bytes, through the table and back.
std::string round_trip(const MemoryBank& bank) {
  const ImportedTable table = import_channel_csv(channel_csv(bank));
  for (const TableNote& fault : table.faults) ADD_FAILURE() << describe(fault);
  return memory_file_bytes(table.bank);
}

TEST(ChannelCsv, WritesChirpsLayoutOneRowPerChannelThatHoldsSomething) {
  MemoryBank bank = empty_bank();
  bank.receive_answer[5] = receive(5, 7'030'000, '3');
  bank.receive_answer[12] = "MR0 120001402";  // cut at the pause
  bank.receive_answer[90] = receive(90, 14'195'000, '2');
  bank.transmit_answer_of(90) = transmit(90, 14'225'000, '2');
  bank.receive_answer[92] = receive(92, 3'790'000, '1');
  bank.transmit_answer_of(92) = transmit(92, 3'790'000, '1');
  bank.receive_answer[95] = receive(95, 28'500'000, '2');
  bank.receive_answer[99] = receive(99, 1'843'000, '6');
  bank.transmit_answer_of(99) = "";
  EXPECT_EQ(channel_csv(bank),
            header +
                "5,,7.030000,,0.000000,,88.5,88.5,023,NN,CW,5.00,,,,,,\r\n"
                "#tq27 raw 12 {MR0 120001402}\r\n"
                "90,,14.195000,split,14.225000,,88.5,88.5,023,NN,USB,5.00,,,,,,\r\n"
                "92,,3.790000,,0.000000,,88.5,88.5,023,NN,LSB,5.00,,,,,,\r\n"
                "95,,28.500000,off,0.000000,,88.5,88.5,023,NN,USB,5.00,,,,,,\r\n"
                "#tq27 raw 99 {MR0 990000184300060    ;} {}\r\n");
  EXPECT_EQ(round_trip(bank), memory_file_bytes(bank));
}

// A table without channels would write a memory file of nothing but empty channels over a
// good one: refused.
TEST(ChannelCsv, AnEmptyBankIsAHeaderAloneWhichDoesNotComeBack) {
  EXPECT_EQ(channel_csv(empty_bank()), header);
  const ImportedTable table = import_channel_csv(channel_csv(empty_bank()));
  ASSERT_EQ(table.fault_count, 1u);
  EXPECT_EQ(describe(table.faults.front()),
            "no channel rows or raw lines: the memory file would hold only empty channels");
}

// Entries that are not ordinary answers, each put on a receive line below 90, on a split
// channel's receive line and on its transmit line: each comes back byte for byte.
class OddEntry : public ::testing::TestWithParam<std::string> {};

TEST_P(OddEntry, ComesBackByteForByte) {
  const std::string& odd = GetParam();
  for (const auto& place : {std::pair{3, false}, std::pair{94, false}, std::pair{97, true}}) {
    MemoryBank bank = empty_bank();
    bank.receive_answer[27] = receive(27, 28'050'000, '3');
    if (place.second) {
      bank.receive_answer[97] = receive(97, 18'130'000, '2');
      bank.transmit_answer_of(97) = odd;
    } else {
      bank.receive_answer[static_cast<std::size_t>(place.first)] = odd;
    }
    EXPECT_EQ(round_trip(bank), memory_file_bytes(bank)) << "channel " << place.first;
  }
}

std::string every_byte() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OddEntry,
    ::testing::Values(std::string(), std::string("?;"), std::string("MR0 0300014"),
                      std::string("xMR0 030001425000020    ;"),
                      std::string("MR0 030001425000020    ;\r\n"),
                      std::string("MR0 020001425000020    ;"),  // the channel before
                      std::string("MR0 030001425000070    ;"),  // mode 7
                      std::string("MR0 030004500000020    ;"),  // 45 MHz
                      std::string("a,b\"c\"d"), std::string("{raw} \\x41 }{"),
                      std::string("   "), std::string(" lead;"), std::string("trail "),
                      std::string("raw {MR0}"), std::string("\x1b[2J\x07\x08\x7f\x9b"),
                      std::string("\0\x1a\xff", 3), every_byte(),
                      std::string(8000, '\x1b')),  // four times as long, escaped
    tq27::testing::CaseName());

// What tq27 itself saves: the file on disk, read back by tq27-mem, exported and imported,
// is the same file byte for byte (unless every channel is empty: a header alone is refused).
class SavedFile : public memory_testing::InFreshFolder {};

TEST_F(SavedFile, ComesBackByteForByteThroughTheTable) {
  MemoryBank late_radio = full_bank();  // split channels transmit in another mode: kept raw
  late_radio.receive_answer[1] = late_radio.receive_answer[0].substr(10);  // the tail of 00
  late_radio.receive_answer[2] = "";
  late_radio.receive_answer[3] = late_radio.receive_answer[3] + "MR0 04";
  late_radio.transmit_answer_of(96) = "\"\r\n";  // quote, CR, LF: still one line apart
  MemoryBank ordinary = empty_bank();
  for (int channel = 0; channel < memory_channels; channel += 3) {
    ordinary.receive_answer[static_cast<std::size_t>(channel)] =
        receive(channel, 100'000 + static_cast<std::uint64_t>(channel) * 299'000,
                static_cast<char>('1' + channel % 6));
  }
  ordinary.transmit_answer_of(90) = transmit(90, 26'910'000, ordinary.receive_answer[90][17]);

  for (const MemoryBank& bank : {silent_bank(), full_bank(), late_radio, ordinary}) {
    save_memory_file(bank);
    const std::string saved = read_file("PVN440.MEM");
    const MemorySource source = read_memory_source(saved);
    ASSERT_TRUE(source.bank);
    EXPECT_TRUE(source.saved_layout);
    const ImportedTable table = import_channel_csv(channel_csv(*source.bank));
    ASSERT_TRUE(table.faults.empty()) << describe(table.faults.front());
    save_memory_file(table.bank, {}, "BACK.MEM");
    EXPECT_EQ(read_file("BACK.MEM"), saved);
  }
}

// What CHIRP writes back after loading our table: the rows in its own way (quoting, more
// columns), the raw lines kept, one that stood first moved before the header.
TEST(ImportChannelCsv, TakesBackWhatChirpSavesOfIt) {
  MemoryBank bank = empty_bank();
  bank.receive_answer[0] = "MR0 00,\"x\"";
  bank.receive_answer[14] = receive(14, 14'195'000, '2');
  bank.receive_answer[93] = receive(93, 21'295'000, '2');
  bank.transmit_answer_of(93) = "";
  const std::string chirp =
      "#tq27 raw 0 {MR0 00\\x2C\\x22x\\x22}\r\n"
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
      "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n"
      "14,,14.195000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,USB,5.00,,50W,,,,,\r\n"
      "\"#tq27 raw 93 {MR0 930002129500020    ;} {}\"\r\n";
  const ImportedTable table = import_channel_csv(chirp);
  ASSERT_TRUE(table.faults.empty()) << describe(table.faults.front());
  EXPECT_EQ(memory_file_bytes(table.bank), memory_file_bytes(bank));
}

// Faults of a table, each named by its line and column, and what the operator is told.
struct FaultCase {
  const char* name;
  std::string rows;  // after the header line
  int line;
  int column;
  std::string text;  // a piece of the message
  friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
};

class TableFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TableFault, IsNamedByLineAndColumn) {
  const FaultCase& c = GetParam();
  const ImportedTable table = import_channel_csv("Location,Frequency,Duplex,Offset,Mode,Comment\r\n" +
                                                 c.rows);
  ASSERT_EQ(table.faults.size(), 1u);
  const TableNote& fault = table.faults.front();
  EXPECT_EQ(fault.line, c.line);
  EXPECT_EQ(fault.column, c.column);
  EXPECT_NE(describe(fault).find(c.text), std::string::npos) << describe(fault);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TableFault,
    ::testing::Values(
        FaultCase{"above_thirty_megahertz", "1,30.000001,,,USB,\r\n", 2, 2,
                  "line 2, column 2 (Frequency): 30.000001 MHz is outside what the TS-440S tunes"},
        FaultCase{"below_a_hundred_kilohertz", "1,7.0,,,CW,\r\n2,0.099999,,,LSB,\r\n", 3, 2, "outside what the TS-440S tunes"},
        FaultCase{"no_frequency", "1,,,,USB,\r\n", 2, 2, "no Frequency"},
        FaultCase{"comma_decimal", "1,\"14,25\",,,USB,\r\n", 2, 2, "malformed number \"14,25\""},
        FaultCase{"seven_decimals", "1,14.2500001,,,USB,\r\n", 2, 2, "at most 6 decimals"},
        FaultCase{"mode_the_radio_lacks", "1,14.25,,,NFM,\r\n", 2, 5, "column 5 (Mode): unknown mode \"NFM\""},
        FaultCase{"no_mode", "1,14.25,,,,\r\n", 2, 5, "unknown mode \"\""},
        FaultCase{"duplicate_location", "7,7.03,,,CW,\r\n8,7.04,,,CW,\r\n07,7.05,,,CW,\r\n", 4, 1,
                  "Location 07 again; line 2 has it"},
        FaultCase{"location_not_a_number", "A1,7.03,,,CW,\r\n", 2, 1, "malformed number \"A1\""},
        FaultCase{"location_beyond_99", "100,7.03,,,CW,\r\n", 2, 1, "not a memory channel"},
        FaultCase{"negative_location", "-1,7.03,,,CW,\r\n", 2, 1, "malformed number"},
        FaultCase{"split_below_ninety", "89,14.195,split,14.225,USB,\r\n", 2, 3,
                  "a split on channel 89: only channels 90-99"},
        FaultCase{"repeater_offset_below_ninety", "12,29.62,-,0.1,FM,\r\n", 2, 3, "a split on channel 12"},
        FaultCase{"split_transmit_outside", "90,14.195,split,31.0,USB,\r\n", 2, 4, "31.0 MHz is outside"},
        FaultCase{"split_without_offset", "90,14.195,split,,USB,\r\n", 2, 4, "no Offset"},
        FaultCase{"offset_malformed", "95,29.62,-,0.1.0,FM,\r\n", 2, 4, "malformed number"},
        FaultCase{"offset_below_zero", "95,0.2,-,0.6,FM,\r\n", 2, 4, "transmits on 0.000000 MHz"},
        FaultCase{"unknown_duplex", "95,29.62,minus,0.1,FM,\r\n", 2, 3, "unknown Duplex \"minus\""},
        FaultCase{"off_below_ninety", "5,7.03,off,,CW,\r\n", 2, 3, "Duplex off below channel 90"},
        FaultCase{"quoting_error", "1,\"7.03\"x,,,CW,\r\n", 2, 2, "quoting error"},
        FaultCase{"unclosed_quote", "1,7.03,,,CW,\"note\r\n2,7.04,,,CW,\r\n", 2, 6, "never closed"},
        FaultCase{"raw_split_with_one_answer", "#tq27 raw 93 {MR0 93}\r\n", 2, 0,
                  "line 2: a split channel's raw line holds two answers"},
        FaultCase{"raw_with_two_below_ninety", "#tq27 raw 3 {a} {b}\r\n", 2, 0, "holds one answer"},
        FaultCase{"raw_with_a_broken_escape", "#tq27 raw 3 {MR0\\q}\r\n", 2, 0,
                  "a raw line that does not read"},
        FaultCase{"raw_beyond_99", "#tq27 raw 100 {x}\r\n", 2, 0, "not a memory channel"},
        FaultCase{"raw_and_a_row_for_one_channel", "3,7.03,,,CW,\r\n#tq27 raw 3 {x}\r\n", 3, 0,
                  "Location 3 again; line 2 has it"},
        FaultCase{"raw_with_more_cells", "#tq27 raw 3 {x},7.03\r\n", 2, 0, "does not read"},
        FaultCase{"header_alone", "", 0, 0, "no channel rows or raw lines"},
        FaultCase{"blank_rows_and_comments_alone", ",,,,,\r\n\r\n# none yet\r\n", 0, 0,
                  "no channel rows or raw lines"},
        // Nothing after it is read: line 3's fault is not found.
        FaultCase{"record_too_long",
                  "1,7.03,,,CW,\"" + std::string(70'000, 'c') + "\"\r\n2,31,,,USB,\r\n", 2, 6,
                  "column 6 (Comment): a record longer than 65536 bytes"}),
    tq27::testing::CaseName());

TEST(TableFaults, AreAllReportedAndControlBytesAreEscaped) {
  const ImportedTable table = import_channel_csv(
      "Location,Frequency,Mode\r\n"
      "1,31,USB\r\n"
      "2,7.0,\x1b[2J\r\n"
      "1,7.1,CW\r\n");
  ASSERT_EQ(table.faults.size(), 3u);
  EXPECT_EQ(table.faults[0].line, 2);
  EXPECT_EQ(table.faults[1].line, 3);
  EXPECT_EQ(table.faults[2].line, 4);
  EXPECT_NE(describe(table.faults[1]).find("\\x1B[2J"), std::string::npos);
  for (const TableNote& fault : table.faults) {
    for (const char c : describe(fault)) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << describe(fault);
  }
}

// However many faults a table has, what is kept of them is bounded: the first ones, and a
// count of all.
TEST(TableFaults, TheFirstTwentyAreKeptAndAllCounted) {
  std::string csv = "Location,Frequency,Mode\r\n";
  for (int channel = 0; channel < 25; ++channel) csv += std::to_string(channel) + ",45,USB\r\n";
  const ImportedTable table = import_channel_csv(csv);
  EXPECT_EQ(table.fault_count, 25u);
  ASSERT_EQ(table.faults.size(), faults_kept);
  EXPECT_EQ(faults_kept, 20u);
  EXPECT_EQ(table.faults.front().line, 2);
  EXPECT_EQ(table.faults.back().line, 21);
}

TEST(TableFaults, AHeaderWithoutTheNeededColumnsNamesThem) {
  const ImportedTable table = import_channel_csv("# a list\r\nChannel,Freq,Mode\r\n1,7.0,CW\r\n");
  ASSERT_EQ(table.faults.size(), 2u);
  EXPECT_EQ(describe(table.faults[0]), "line 2: no Location column in the header");
  EXPECT_EQ(describe(table.faults[1]), "line 2: no Frequency column in the header");
  EXPECT_EQ(import_channel_csv("").faults.size(), 1u);
}

// A table handed over in pieces of any size, as a file is read: the same table as read
// whole, a spreadsheet's BOM and a CR LF cut between pieces included.
TEST(ImportChannelCsv, ATableReadInPiecesIsTheTableReadWhole) {
  const std::string csv =
      "\xEF\xBB\xBF#tq27 raw 0 {MR0 00\\x2C}\r\n"
      "Location,Name,Frequency,Duplex,Offset,Mode,Comment\r\n"
      "14,\"two\r\nlines\",14.195000,,,USB,\"a, b\"\r\n"
      "91,,7.1,split,7.15,LSB,\r"
      "7,,45,,,CW,\n"
      "#tq27 raw 93 {MR0 93} {}\r\n"
      "14,,3.5,,,LSB,\r\n";
  const ImportedTable whole = import_channel_csv(csv);
  ASSERT_EQ(whole.fault_count, 2u);
  EXPECT_EQ(describe(whole.faults[0]),
            "line 6, column 3 (Frequency): 45 MHz is outside what the TS-440S tunes "
            "(0.100000-30.000000 MHz)");
  EXPECT_EQ(describe(whole.faults[1]), "line 8, column 1 (Location): Location 14 again; line 3 has it");
  for (const std::size_t size : {1, 2, 3, 5, 64}) {
    ChannelTableReader reader;
    for (std::size_t at = 0; at < csv.size(); at += size) reader.feed(csv.substr(at, size));
    const ImportedTable pieces = reader.finish();
    EXPECT_EQ(memory_file_bytes(pieces.bank), memory_file_bytes(whole.bank)) << size;
    ASSERT_EQ(pieces.fault_count, whole.fault_count) << size;
    for (std::size_t i = 0; i < whole.faults.size(); ++i) {
      EXPECT_EQ(describe(pieces.faults[i]), describe(whole.faults[i])) << size;
    }
    ASSERT_EQ(pieces.notes.size(), 2u) << size;
    EXPECT_EQ(describe(pieces.notes[0]), describe(whole.notes[0])) << size;
    EXPECT_TRUE(pieces.begins_with_a_header);
  }
}

// A list written elsewhere: columns in another order and case, extra columns, quoted cells,
// a spreadsheet's BOM, CHIRP's comment lines, repeater offsets on the split channels, short
// rows; what the radio does not keep is noted, not refused.
TEST(ImportChannelCsv, TakesAListWrittenElsewhere) {
  const ImportedTable table = import_channel_csv(
      "\xEF\xBB\xBF# from another radio\r\n"
      "Name,frequency,LOCATION,Power,Mode,Duplex,Offset,Tone,rToneFreq,Comment,Skip\r\n"
      "\"40m, CW\",7.03,5,50W,cw,,0.600000,,88.5,,\r\n"
      "10m rpt,29.62,95,50W,FM,-,0.1,Tone,103.5,club repeater,S\r\n"
      "DX,14.195,90,,USB,split,14.225\n"
      "RTTY,14.08,13,,RTTY,+,0,,,,P\r\n"
      ",,,,,,,,,,\r\n"
      "\r\n"
      "off,28.5,96,,USB,off,,,,,\r\n");
  ASSERT_TRUE(table.faults.empty()) << describe(table.faults.front());
  const MemoryBank& bank = table.bank;
  EXPECT_EQ(bank.receive_answer[5], receive(5, 7'030'000, '3'));
  EXPECT_EQ(bank.receive_answer[95], receive(95, 29'620'000, '4'));
  EXPECT_EQ(bank.transmit_answer_of(95), transmit(95, 29'520'000, '4'));
  EXPECT_EQ(bank.receive_answer[90], receive(90, 14'195'000, '2'));
  EXPECT_EQ(bank.transmit_answer_of(90), transmit(90, 14'225'000, '2'));
  EXPECT_EQ(bank.receive_answer[13], receive(13, 14'080'000, '6'));
  EXPECT_EQ(bank.transmit_answer_of(96), memory_answer(MemoryData::transmit, 96));
  // Channels the list does not name are written empty.
  EXPECT_EQ(bank.receive_answer[0], memory_answer(MemoryData::receive, 0));
  EXPECT_EQ(bank.transmit_answer_of(99), memory_answer(MemoryData::transmit, 99));
  std::vector<std::string> notes;
  for (const TableNote& note : table.notes) notes.push_back(describe(note));
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "Name ignored on 5 rows (first on line 3): the radio keeps no channel names",
                       "Tone ignored on 1 row (first on line 4): the radio keeps no tones",
                       "Skip ignored on 2 rows (first on line 4): the radio's memory answers "
                       "hold no scan skip",
                       "Comment ignored on 1 row (first on line 4): the radio keeps no comments"}));
}

}  // namespace
}  // namespace tq27
