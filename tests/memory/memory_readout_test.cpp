// The read-out over a scripted radio: the 110 exchanges on the line, every answer stored as
// taken, the progress row, and memory_display from Alt M to Alt X.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "base/failure.h"
#include "memory/memory_bank.h"
#include "memory/read_memory_bank.h"
#include "memory/memory_display.h"
#include "memory/memory_file.h"
#include "memory/memory_fixture.h"
#include "support/fake_serial_port.h"
#include "support/screen_line.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using memory_testing::full_bank;
using memory_testing::lines3;
using memory_testing::row_with;
using testing::FakeLine;
using testing::FakeSerial;
namespace terminal_keys = testing::terminal_keys;

std::string two_digits(int channel) { return std::to_string(100 + channel).substr(1); }

// A radio answering from a bank: "MR00cc;" with the receive answer, "MR10cc;" with the
// transmit answer of a split channel; replies holds answers that stand in for them.
std::function<std::string(const std::string&)> radio_with(
    const MemoryBank& bank, std::map<std::string, std::string> replies = {}) {
  return [bank, replies](const std::string& line) -> std::string {
    if (const auto reply = replies.find(line); reply != replies.end()) return reply->second;
    if (line.size() != 7 || line.rfind("MR", 0) != 0 || line[3] != '0') return "?;";
    const int channel = std::stoi(line.substr(4, 2));
    if (line[2] == '0') return bank.receive_answer[static_cast<std::size_t>(channel)];
    if (line[2] == '1' && channel >= 90) return bank.transmit_answer_of(channel);
    return "?;";
  };
}

class MemoryReadout : public memory_testing::InFreshFolder {
 protected:
  void SetUp() override {
    InFreshFolder::SetUp();
    terminal.attach(console);
    screen_line.hooks = serial.hooks();
    // Row 12 just before each pause: the progress of the channel asked before this one.
    screen_line.hooks.before_pause = [this] { progress.push_back(row(12)); };
  }
  std::string row(int r) const { return console.screen().row_text(r); }

  // The radio answers as `answer` does, and row 12 is kept as it stood when each line was
  // first written: the progress of the channel before.
  void radio_answers(std::function<std::string(const std::string&)> answer) {
    radio->respond = [this, answer](const std::string& line) {
      row_when_asked.emplace(line, row(12));
      ++times_asked[line];
      return answer(line);
    };
  }
  std::map<std::string, std::string> row_when_asked;
  std::map<std::string, int> times_asked;

  testing::FakeTerminal terminal;
  Console console{terminal};
  FakeSerial serial;
  std::shared_ptr<FakeLine>& radio = serial.line;  // the radio at the line's far end
  testing::ScreenLine screen_line;
  std::vector<std::string> progress;
  const MemoryBank radio_bank = full_bank();
};

TEST_F(MemoryReadout, AsksEveryChannelThenTheSplitChannelsTransmitData) {
  radio->respond = radio_with(radio_bank);
  console.locate(10, 28);
  console.print("ALT M to Read Memories");
  MemoryBank bank;
  read_memory_bank(console, screen_line(), bank);

  std::vector<std::string> expected = {"open /dev/fake-com1 4800,n,8,2"};
  for (int channel = 0; channel <= 99; ++channel) {
    expected.push_back("line MR00" + two_digits(channel) + ";");
    expected.push_back("sleep 100000");  // 80 counts
    expected.push_back("take " + radio_bank.receive_answer[static_cast<std::size_t>(channel)]);
  }
  for (int channel = 90; channel <= 99; ++channel) {
    expected.push_back("line MR10" + two_digits(channel) + ";");
    expected.push_back("sleep 100000");
    expected.push_back("take " + radio_bank.transmit_answer_of(channel));
  }
  expected.push_back("close");
  EXPECT_EQ(radio->events_of({"open", "line", "sleep", "take", "close"}), expected);
  EXPECT_FALSE(radio->open);

  EXPECT_EQ(bank.receive_answer, radio_bank.receive_answer);
  EXPECT_EQ(bank.transmit_answer, radio_bank.transmit_answer);
  EXPECT_EQ(bank.mode_label, radio_bank.mode_label);
  // The screen was cleared first; only the progress row stands, and no key was waited for.
  for (int r = 1; r <= 25; ++r) {
    if (r != 12) {
      EXPECT_EQ(row(r), std::string(80, ' ')) << "row " << r;
    }
  }
  EXPECT_TRUE(terminal.waits.empty());
}

TEST_F(MemoryReadout, ProgressRowIsWrittenOverAndNeverCleared) {
  radio->respond = radio_with(radio_bank);
  MemoryBank bank;
  read_memory_bank(console, screen_line(), bank);
  ASSERT_EQ(progress.size(), 110u);
  // progress[k] is the row while channel k's answer is awaited: channel k - 1's text.
  EXPECT_EQ(progress[0], std::string(80, ' '));
  EXPECT_EQ(progress[6], row_with(20, "Reading Memory  5  14.205.50 USB"));
  EXPECT_EQ(progress[10], row_with(20, "Reading Memory  9  14.209.90 USB"));
  EXPECT_EQ(progress[11], row_with(20, "Reading Memory  10  14.210.00 USB"));
  EXPECT_EQ(progress[43], row_with(20, "Reading Memory  42  14.242.20 USB"));
  EXPECT_EQ(progress[100], row_with(20, "Reading Memory  99  14.299.90 USB"));
  // The transmit texts start two columns further left and leave "SB" of the last label.
  EXPECT_EQ(progress[101], row_with(18, "TX Reading Memory  90  14.390.00 SB"));
  EXPECT_EQ(row(12), row_with(18, "TX Reading Memory  99  14.399.90 SB"));
}

TEST_F(MemoryReadout, ShorterProgressTextLeavesTheTailOfTheLongerOne) {
  radio_answers(radio_with(radio_bank, {{"MR0051;", ""}}));
  MemoryBank bank;
  read_memory_bank(console, screen_line(), bank);
  EXPECT_EQ(row_when_asked["MR0051;"], row_with(20, "Reading Memory  50  14.250.00 USB"));
  EXPECT_EQ(row_when_asked["MR0052;"], row_with(20, "Reading Memory  51  .. " + lines3 + ".00 USB"));
}

TEST_F(MemoryReadout, WithNoRadioAsksUntilItIsKnownSilentAndShowsTheFixedPieces) {
  radio_answers([](const std::string&) { return std::string(); });
  MemoryBank bank;
  read_memory_bank(console, screen_line(), bank);
  // Channels 00 to 02 are asked three times each; after a run of three unanswered channels
  // the radio counts as off, and every other query goes out once.
  EXPECT_EQ(radio->heard.size(), 116u);
  EXPECT_EQ(times_asked["MR0000;"], 3);
  EXPECT_EQ(times_asked["MR0002;"], 3);
  EXPECT_EQ(times_asked["MR0003;"], 1);
  for (int channel = 0; channel <= 99; ++channel) {
    const auto index = static_cast<std::size_t>(channel);
    EXPECT_EQ(bank.receive_answer[index], "");
    EXPECT_EQ(bank.mode_label[index], lines3);
  }
  for (const auto& answer : bank.transmit_answer) EXPECT_EQ(answer, "");
  EXPECT_EQ(row_when_asked["MR0006;"], row_with(20, "Reading Memory  5  .. " + lines3));
  EXPECT_EQ(row_when_asked["MR1090;"], row_with(20, "Reading Memory  99  .. " + lines3));
  EXPECT_EQ(row(12), row_with(18, "TX Reading Memory  99  .. \xC4\xC4"));
  // The first three channels cost three pauses, three full waits and two drains each; once
  // the radio is off, a query costs its pause and the short wait.
  EXPECT_EQ(serial.clock.elapsed(), 3 * (3 * (100ms + 300ms) + 2 * 30ms) + 107 * (100ms + 20ms));
}

// An answer that is not the channel's whole answer is asked for again, up to three times in
// all; what is kept is the last answer, exactly as it was taken. The radio answers at once,
// or late (a radio 150 ms late behind a USB adapter's 16 ms timer).
TEST_F(MemoryReadout, DamagedAnswersAreAskedAgainThenKeptAsTaken) {
  const auto& answer = radio_bank.receive_answer;
  struct Case {
    const char* query;
    std::vector<std::string> replies;  // one per time asked; the last one repeats
    int times_asked;
    std::string kept;
    bool late = false;
  };
  const std::vector<Case> cases = {
      {"MR0003;", {answer[3].substr(0, 10), answer[3]}, 2, answer[3]},  // cut, then whole
      {"MR0004;", {answer[3], answer[4]}, 2, answer[4]},               // another channel's
      {"MR0005;", {"", answer[5]}, 2, answer[5]},
      {"MR0007;", {"?;" + answer[7] + "\r\n"}, 3, "?;" + answer[7] + "\r\n"},  // stray bytes
      {"MR0008;", {"IF0001425\x1a"}, 3, "IF0001425\x1a"},  // wrong prefix, byte 26
      {"MR0009;", {answer[4]}, 3, answer[4]},
      // A channel the radio has no answer for is asked three times; the late radio's answer
      // to the next is kept, and the read-out stays in step.
      {"MR0017;", {""}, 3, ""},
      {"MR0018;", {answer[18]}, 1, answer[18], true},
      {"MR0019;", {answer[19]}, 1, answer[19], true},
      // Two unanswered channels in a row: the radio still counts as there.
      {"MR0030;", {""}, 3, ""},
      {"MR0031;", {""}, 3, ""},
      {"MR0032;", {"", answer[32]}, 2, answer[32]},
      // Three: it counts as off, and an empty answer is kept without asking again, until
      // the radio is heard.
      {"MR0040;", {""}, 3, ""},
      {"MR0041;", {""}, 3, ""},
      {"MR0042;", {""}, 3, ""},
      {"MR0043;", {"", answer[43]}, 1, ""},
      {"MR0044;", {answer[44]}, 1, answer[44]},
      {"MR0045;", {"", answer[45]}, 2, answer[45]},
      {"MR1095;", {"MR1 95000"}, 3, "MR1 95000"},  // cut short
      {"MR1096;", {answer[96]}, 3, answer[96]},
  };
  std::map<std::string, const Case*> scripted;
  for (const Case& c : cases) scripted[c.query] = &c;
  std::map<std::string, std::size_t> asked;
  const auto from_bank = radio_with(radio_bank);
  radio_answers([&](const std::string& line) -> std::string {
    const auto found = scripted.find(line);
    if (found == scripted.end()) return from_bank(line);
    const Case& c = *found->second;
    const std::string reply = c.replies[std::min(asked[line]++, c.replies.size() - 1)];
    if (!c.late) return reply;
    // The query's 8 bytes take 18 ms, the radio 150 ms more; the adapter passes on what it
    // holds every 16 ms.
    const auto heard_at =
        std::chrono::duration_cast<std::chrono::milliseconds>(radio->now() - radio->opened_at);
    for (std::size_t at = 0; at < reply.size(); at += 7) {
      radio->arrivals.emplace_back(heard_at + 184ms + 16ms * static_cast<int>(at / 7),
                                   reply.substr(at, 7));
    }
    return "";
  });
  MemoryBank bank;
  read_memory_bank(console, screen_line(), bank);
  std::size_t asked_again = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(times_asked[c.query], c.times_asked);
    asked_again += static_cast<std::size_t>(c.times_asked - 1);
    const int channel = std::stoi(std::string(c.query).substr(4, 2));
    const bool transmit = c.query[2] == '1';
    EXPECT_EQ(transmit ? bank.transmit_answer_of(channel)
                       : bank.receive_answer[static_cast<std::size_t>(channel)],
              c.kept);
  }
  // Every other channel was asked once, and kept whole.
  EXPECT_EQ(radio->heard.size(), 110u + asked_again);
  EXPECT_EQ(bank.receive_answer[20], answer[20]);
  EXPECT_EQ(bank.mode_label[8], lines3);
  // The progress row shows the answer kept, at its fixed positions.
  EXPECT_EQ(row_when_asked["MR0005;"], row_with(20, "Reading Memory  4  14.204.40 USB"));
}

TEST_F(MemoryReadout, SecondPortOpensItsOwnDevice) {
  screen_line.port_name = "COM2";
  MemoryBank bank;
  read_memory_bank(console, screen_line(), bank);
  ASSERT_FALSE(radio->events.empty());
  EXPECT_EQ(radio->events.front(), "open /dev/fake-com2 4800,n,8,2");
}

TEST_F(MemoryReadout, DeviceFaultEndsTheReadOutAndReleasesThePort) {
  radio->respond = radio_with(radio_bank);
  radio->fail_at_line = 50;
  MemoryBank bank;
  try {
    read_memory_bank(console, screen_line(), bank);
    FAIL() << "a device fault was not reported";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), ErrorCode::device_io_error);
  }
  EXPECT_FALSE(radio->open);
  EXPECT_EQ(radio->heard.size(), 50u);
}

TEST_F(MemoryReadout, DisplayReadsThenShowsTheFirstPageWithTheLinkClosed) {
  radio->respond = radio_with(radio_bank);
  bool open_at_first_page = true;
  terminal.before_key = [&](std::size_t keys) {
    if (keys == 0) open_at_first_page = radio->open;
  };
  terminal.type_later(terminal_keys::alt_s);
  terminal.type_later(terminal_keys::alt_x);
  memory_display(console, screen_line());
  EXPECT_FALSE(open_at_first_page);
  ASSERT_EQ(terminal.waits.size(), 2u);
  EXPECT_EQ(terminal.waits[0].row(5).substr(0, 26), "00  14.200.00  USB        ");
  EXPECT_EQ(terminal.waits[1], terminal.waits[0]);
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(radio_bank));
  EXPECT_EQ(radio->heard.size(), 110u);
}

TEST_F(MemoryReadout, EveryDisplayReadsTheRadioAfresh) {
  radio->respond = radio_with(radio_bank);
  terminal.type_later(terminal_keys::alt_x);
  memory_display(console, screen_line());

  MemoryBank changed = radio_bank;
  changed.receive_answer[0] = memory_testing::memory_answer('0', 0, "00007050000", '3');
  changed.mode_label[0] = " CW";
  radio->respond = radio_with(changed);
  terminal.type_later(terminal_keys::alt_s);
  terminal.type_later(terminal_keys::alt_x);
  memory_display(console, screen_line());

  EXPECT_EQ(radio->heard.size(), 220u);
  EXPECT_EQ(terminal.waits.back().row(5).substr(0, 26), "00  07.050.00   CW        ");
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(changed));
}

TEST_F(MemoryReadout, ASilentReadOutSavedTwiceLeavesTheGoodFileAsTheBackup) {
  // A radio that stopped answering after the greeting: every channel reads empty.
  write_file("PVN440.MEM", memory_file_bytes(radio_bank));
  radio->respond = [](const std::string&) { return std::string(); };
  terminal.type_later(terminal_keys::alt_s);
  terminal.type_later(terminal_keys::alt_s);
  terminal.type_later(terminal_keys::alt_x);
  memory_display(console, screen_line());
  EXPECT_EQ(read_file("PVN440.MEM"), memory_file_bytes(memory_testing::silent_bank()));
  EXPECT_EQ(read_file("PVN440.BAK"), memory_file_bytes(radio_bank));
  // The screen is as it was before each save.
  ASSERT_EQ(terminal.waits.size(), 3u);
  EXPECT_EQ(terminal.waits[1], terminal.waits[0]);
  EXPECT_EQ(terminal.waits[2], terminal.waits[0]);
}

}  // namespace
}  // namespace tq27
