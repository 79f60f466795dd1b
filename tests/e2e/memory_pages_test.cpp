// Alt M end to end: the 110 memory queries on the line, the three pages cycled both ways,
// Alt S, and a PVN440.MEM that holds exactly what the simulator answered.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "support/case_names.h"

namespace tq27::e2e {
namespace {

const std::string hline = "\u2500";  // code page 437, 196
const std::string up_arrow = "\u2191";
const std::string down_arrow = "\u2193";
constexpr auto read_out_deadline = std::chrono::seconds(40);

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string two_digits(int channel) { return std::to_string(100 + channel).substr(1); }

// A memory answer as the radio gives it: 24 characters.
std::string memory_answer(char n, int channel, const std::string& hertz, char mode) {
  return std::string("MR") + n + " " + two_digits(channel) + hertz + mode + "0    ;";
}

// The channels the simulator starts with: channel c on 14.2cc.c0 MHz in USB, every channel
// ending in 3 empty; the split channels transmit on 14.3cc.c0 in LSB, channel 95 on zero.
std::vector<std::string> radio_channels() {
  std::vector<std::string> answers;
  for (int channel = 0; channel <= 99; ++channel) {
    const std::string cc = two_digits(channel);
    answers.push_back(channel % 10 == 3
                          ? memory_answer('0', channel, "00000000000", '0')
                          : memory_answer('0', channel, "000142" + cc + cc.substr(1) + "00", '2'));
  }
  for (int channel = 90; channel <= 99; ++channel) {
    const std::string cc = two_digits(channel);
    answers.push_back(channel == 95
                          ? memory_answer('1', channel, "00000000000", '0')
                          : memory_answer('1', channel, "000143" + cc + cc.substr(1) + "00", '1'));
  }
  return answers;
}

std::string memory_file(const std::vector<std::string>& answers) {
  std::string bytes;
  for (const auto& answer : answers) bytes += "\"" + answer + "\"\r\n";
  return bytes;
}

std::string expected_queries() {
  std::string bytes;
  for (int channel = 0; channel <= 99; ++channel) bytes += "MR00" + two_digits(channel) + ";\r";
  for (int channel = 90; channel <= 99; ++channel) bytes += "MR10" + two_digits(channel) + ";\r";
  return bytes;
}

// The simulator's "out" lines: each answer it sent, in order.
std::vector<std::string> sent_from_log(const std::string& log_text) {
  std::vector<std::string> answers;
  std::istringstream lines(log_text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string time, direction, hex;
    if (!(fields >> time >> direction) || direction != "out") continue;
    fields >> hex;
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    answers.push_back(bytes);
  }
  return answers;
}

// Polls with a deadline (files have no event to wait on); true when done() came true.
template <typename Done>
bool poll_until(Done done, std::chrono::milliseconds deadline = default_deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

const std::string page_00_44_footer =
    std::string(17, ' ') + up_arrow + " Split Memories    " + down_arrow + " Memories 45 to 89";
const std::string page_45_89_footer =
    std::string(17, ' ') + up_arrow + " Memories 00 to 44    " + down_arrow + " Split Memories";
const std::string split_page_footer = std::string(17, ' ') + up_arrow +
                                      " Memories  45 to 89   " + down_arrow +
                                      " Memories 00 to 44";

void expect_page_00_44(const TerminalSession& session) {
  EXPECT_EQ(session.row(2),
            "CH  Frequency  Mode       CH  Frequency  Mode       CH  Frequency  Mode");
  EXPECT_EQ(session.row(5),
            "00  14.200.00  USB        01  14.201.10  USB        02  14.202.20  USB");
  EXPECT_EQ(session.row(6), "03  " + repeated(hline, 14) +
                                "        04  14.204.40  USB        05  14.205.50  USB");
  EXPECT_EQ(session.row(19),
            "42  14.242.20  USB        43  " + repeated(hline, 14) + "        44  14.244.40  USB");
  EXPECT_EQ(session.row(20), "");
  EXPECT_EQ(session.row(21), page_00_44_footer);
  EXPECT_EQ(session.row(22), std::string(20, ' ') + "Alt S  Save All Memories to Disk");
  EXPECT_EQ(session.row(23), std::string(20, ' ') + "Alt X Exit to Main Menu");
}

void expect_page_45_89(const TerminalSession& session) {
  EXPECT_EQ(session.row(5),
            "45  14.245.50  USB        46  14.246.60  USB        47  14.247.70  USB");
  EXPECT_EQ(session.row(19),
            "87  14.287.70  USB        88  14.288.80  USB        89  14.289.90  USB");
  EXPECT_EQ(session.row(21), page_45_89_footer);
}

void expect_split_page(const TerminalSession& session) {
  const std::string indent(21, ' ');
  EXPECT_EQ(session.row(2), std::string(24, ' ') + "Split Frequency Memory Channels");
  EXPECT_EQ(session.row(4), std::string(27, ' ') + "Recieve       Transmit");
  EXPECT_EQ(session.row(6), indent + " 90   14.290.00    14.390.00  USB");
  EXPECT_EQ(session.row(9), indent + " 93   " + repeated(hline, 9) + "    " + repeated(hline, 9) +
                                "  " + repeated(hline, 3));
  EXPECT_EQ(session.row(11), indent + " 95   14.295.50    00.000.00  USB");
  EXPECT_EQ(session.row(15), indent + " 99   14.299.90    14.399.90  USB");
  EXPECT_EQ(session.row(18), split_page_footer);
}

class MemoryEndToEnd : public ::testing::Test {
 protected:
  TempDir files;
};

TEST_F(MemoryEndToEnd, AltMShowsTheChannelsAndAltSSavesWhatTheRadioAnswered) {
  const std::vector<std::string> channels = radio_channels();
  write_file(files.file("radio.mem"), memory_file(channels));
  Simulator sim({"--memory", files.file("radio.mem"), "--dump", files.file("dump.mem")});
  TerminalSession session(program_command(), program_options(sim));
  ASSERT_TRUE(start_program_at_menu(session));
  // An old, longer file in the program's folder, to be replaced whole.
  const std::string saved = session.workdir() + "/PVN440.MEM";
  write_file(saved, std::string(9000, 'x'));
  const std::size_t before = sim.received().size();

  session.key("M-m");
  ASSERT_TRUE(session.wait_for_row(12, "Reading Memory "));
  ASSERT_TRUE(session.wait_row(21, page_00_44_footer, read_out_deadline)) << session.screen_text();
  expect_page_00_44(session);
  EXPECT_EQ(sim.received().substr(before), expected_queries());

  // Down walks 00-44, 45-89, split, 00-44; Up walks back.
  session.key("Down");
  ASSERT_TRUE(session.wait_row(21, page_45_89_footer));
  expect_page_45_89(session);
  session.key("Down");
  ASSERT_TRUE(session.wait_row(18, split_page_footer));
  expect_split_page(session);
  session.key("Down");
  ASSERT_TRUE(session.wait_row(21, page_00_44_footer));
  expect_page_00_44(session);
  session.key("Up");
  ASSERT_TRUE(session.wait_row(18, split_page_footer));
  expect_split_page(session);
  session.key("Up");
  ASSERT_TRUE(session.wait_row(21, page_45_89_footer));
  session.key("Up");
  ASSERT_TRUE(session.wait_row(21, page_00_44_footer));

  // Alt S writes the file and changes nothing on the screen; the pages still answer after it.
  const std::vector<std::string> shown = session.screen();
  const std::pair<int, int> cursor = session.cursor();
  session.key("M-s");
  // The save renames the new file into place whole, so a changed size means it is done.
  ASSERT_TRUE(poll_until([&] { return read_file(saved).size() != 9000; }));
  EXPECT_EQ(session.screen(), shown);
  EXPECT_EQ(session.cursor(), cursor);
  session.key("Down");
  ASSERT_TRUE(session.wait_row(21, page_45_89_footer));

  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  EXPECT_EQ(sim.received().substr(before), expected_queries());  // nothing more after the read
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
  sim.stop();

  // The file holds exactly the 110 answers the simulator sent after the identification.
  std::vector<std::string> sent = sent_from_log(read_file(sim.log_path()));
  ASSERT_EQ(sent.size(), 111u);
  sent.erase(sent.begin());
  EXPECT_EQ(read_file(saved), memory_file(sent));
  EXPECT_EQ(read_file(saved), memory_file(channels));
  EXPECT_EQ(read_file(saved), read_file(files.file("dump.mem")));
}

// A radio slower than the settle pause (and, with the simulator's line models, behind a
// slow adapter): every answer is waited for, none runs into the next, and the file holds
// exactly the radio's channels.
struct SlowLineCase {
  const char* name;
  std::vector<std::string> line;  // the simulator's options for the line
  friend void PrintTo(const SlowLineCase& c, std::ostream* out) { *out << c.name; }
};

class SlowRadio : public MemoryEndToEnd, public ::testing::WithParamInterface<SlowLineCase> {};

TEST_P(SlowRadio, SavesExactlyTheRadiosChannels) {
  write_file(files.file("radio.mem"), memory_file(radio_channels()));
  std::vector<std::string> args = {"--memory", files.file("radio.mem")};
  args.insert(args.end(), GetParam().line.begin(), GetParam().line.end());
  Simulator sim(args);
  TerminalSession session(program_command(), program_options(sim));
  ASSERT_TRUE(start_program_at_menu(session));
  const std::string saved = session.workdir() + "/PVN440.MEM";

  session.key("M-m");
  ASSERT_TRUE(session.wait_for("Alt X Exit to Main Menu", read_out_deadline));
  session.key("M-s");
  ASSERT_TRUE(poll_until([&] { return file_exists(saved); }));
  session.key("M-x");
  ASSERT_TRUE(session.wait_for("ALT X to Exit to Dos"));
  session.key("M-x");
  EXPECT_EQ(session.wait_exit(), 0);
  sim.stop();

  EXPECT_EQ(read_file(saved), memory_file(radio_channels()));
}

INSTANTIATE_TEST_SUITE_P(Delays, SlowRadio,
                         ::testing::Values(
                             SlowLineCase{"Adapter16", {"--adapter", "16"}},
                             SlowLineCase{"Late40Jitter20Adapter16",
                                          {"--latency", "40", "--jitter", "20", "--adapter", "16"}},
                             SlowLineCase{"Late150Adapter16",
                                          {"--latency", "150", "--adapter", "16"}}),
                         tq27::testing::CaseName());

}  // namespace
}  // namespace tq27::e2e
