// The radio's commands: each line a builder makes is exactly the radio's text, finds its row,
// and has the facts the line's sharing depends on (answered, its pause in counts, what it does
// to the known status, whether a set may go out in its pause); and the table agrees with the
// simulated radio on which commands are answered.

#include "link/radio_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "radio_model.h"
#include "support/case_names.h"
#include "support/status_answer.h"

namespace tq27 {
namespace {

const std::string status_answer = if_answer(rit_on_channel_05);

// One line as a builder makes it, and what the table says of it.
struct BuiltCase {
  const char* name;
  std::string line;
  bool answered;
  int pause;  // settle counts of 1.25 ms
  StatusEffect status;
  bool poll_query;
  bool hosts_sets;
  bool never_answered;
};

void PrintTo(const BuiltCase& c, std::ostream* out) { *out << c.name << " \"" << c.line << "\""; }

class BuiltLine : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltLine, HasItsRowsFacts) {
  const BuiltCase& c = GetParam();
  const RadioCommand* row = radio_command_of(c.line);
  ASSERT_NE(row, nullptr) << c.line;
  EXPECT_TRUE(well_formed(*row, c.line)) << c.line;
  EXPECT_EQ(row->answered, c.answered);
  EXPECT_EQ(row->pause, c.pause);
  EXPECT_EQ(status_effect(c.line), c.status);
  EXPECT_EQ(is_poll_query(c.line), c.poll_query);
  EXPECT_EQ(hosts_sets(c.line), c.hosts_sets);
  EXPECT_EQ(radio_never_answers(c.line), c.never_answered);
}

using enum StatusEffect;
// The identification and the queries: answered, each with its own pause.
INSTANTIATE_TEST_SUITE_P(
    Queries, BuiltLine,
    ::testing::Values(
        BuiltCase{"Identification", std::string(command::identification), true, 100, asks, false,
                  false, false},
        BuiltCase{"Status", std::string(command::status_query), true, 150, asks, true, true,
                  false},
        BuiltCase{"VfoA", std::string(command::vfo_query(Vfo::a)), true, 150, asks, true, true,
                  false},
        BuiltCase{"VfoB", std::string(command::vfo_query(Vfo::b)), true, 150, asks, true, true,
                  false},
        BuiltCase{"ReadOutChannel", command::receive_memory_query(5), true, 80, asks, false,
                  true, false},
        BuiltCase{"ReadOutTransmitChannel", command::transmit_memory_query(95), true, 80, asks,
                  false, true, false},
        BuiltCase{"StatusChannel", command::status_memory_query(status_answer), true, 80, asks,
                  false, true, false}),
    tq27::testing::CaseName());

// The sets: never answered, and every one but the load's memory write may go out in a pause.
INSTANTIATE_TEST_SUITE_P(
    Sets, BuiltLine,
    ::testing::Values(
        BuiltCase{"FrequencyA", command::vfo_frequency(Vfo::a, 7'074'000), false, 0, keeps,
                  false, false, true},
        BuiltCase{"FrequencyB", command::vfo_frequency(Vfo::b, 29'999'999), false, 0, keeps,
                  false, false, true},
        BuiltCase{"TypedFrequency", command::set_frequency("A", "14250000"), false, 0, keeps,
                  false, false, true},
        BuiltCase{"Channel", command::memory_channel(5), false, 0, keeps, false, false, true},
        BuiltCase{"MemoryWrite", command::memory_write("MR0 050001425000020    ;"), false, 200,
                  keeps, false, false, false},
        BuiltCase{"Mode", command::set_mode('3'), false, 0, mode, false, false, true},
        BuiltCase{"Function", command::select_function(RadioFunction::memory), false, 0,
                  function, false, false, true},
        BuiltCase{"Split", command::split(true), false, 0, split, false, false, true},
        BuiltCase{"Transmit", std::string(command::transmit), false, 0, transmit, false, false,
                  true},
        BuiltCase{"Receive", std::string(command::receive), false, 0, receive, false, false,
                  true},
        BuiltCase{"Rit", command::rit(true), false, 0, forgets, false, false, true},
        BuiltCase{"Xit", command::xit(false), false, 0, forgets, false, false, true},
        BuiltCase{"Lock", command::lock(true), false, 0, forgets, false, false, true},
        BuiltCase{"StepUp", std::string(command::step_up), false, 0, forgets, false, false,
                  true},
        BuiltCase{"StepDown", std::string(command::step_down), false, 0, forgets, false, false,
                  true}),
    tq27::testing::CaseName());

// Lines that only look like a row's: what they do to the known status and whether a set may
// share their pause or go out beside an answer.
struct OddCase {
  const char* name;
  std::string line;
  bool has_row;
  StatusEffect status;
  bool hosts_sets;
  bool never_answered;
};

void PrintTo(const OddCase& c, std::ostream* out) { *out << c.name << " \"" << c.line << "\""; }

class OddLine : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddLine, IsClassifiedByItsLettersAndShape) {
  const OddCase& c = GetParam();
  EXPECT_EQ(radio_command_of(c.line) != nullptr, c.has_row) << c.line;
  EXPECT_EQ(status_effect(c.line), c.status) << c.line;
  EXPECT_EQ(hosts_sets(c.line), c.hosts_sets) << c.line;
  EXPECT_EQ(radio_never_answers(c.line), c.never_answered) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OddLine,
    ::testing::Values(
        // A status answer cut before its channel still makes the poll's memory query: it asks,
        // and a set shares its pause only when it is a memory query's length.
        OddCase{"CutStatusChannel", command::status_memory_query("IF0001"), true, asks, false,
                false},
        OddCase{"GarbledStatusChannel", command::status_memory_query(std::string(26, ' ') + "?;"),
                true, asks, true, false},
        // The radio takes none of these, so they change nothing it holds; none goes out
        // beside an answer.
        OddCase{"ShortFrequency", "FA0001407400;", true, keeps, false, false},
        OddCase{"TypedVfoNoneOfTheRadios", "FAB00014250000;", true, keeps, false, false},
        OddCase{"ModeKeyNoDigit", command::set_mode("a"), true, mode, false, false},
        // No row: forgets what the status told.
        OddCase{"ModeQueryLike", "MD;", false, forgets, false, false},
        OddCase{"TransmitWithArgument", "TX1;", false, forgets, false, false},
        OddCase{"NoSemicolon", "FN1", false, forgets, false, false},
        OddCase{"LowerCase", "fa00014250000;", false, forgets, false, false},
        OddCase{"Empty", "", false, forgets, false, false},
        // A row's letters, a well-formed digit the radio refuses: the status is forgotten
        // (KnownStatus), and the line still joins a pause as any set of its shape.
        OddCase{"FunctionOutOfRange", "FN3;", true, function, false, true}),
    tq27::testing::CaseName());

TEST(RadioCommandTable, EachRowIsFoundByItsLettersAndForm) {
  for (const RadioCommand& row : radio_commands) {
    SCOPED_TRACE(std::string(row.letters));
    EXPECT_EQ(radio_command(row.letters, row.argument != Argument::bare), &row);
  }
  EXPECT_EQ(radio_command("FA", false)->answered, true);
  EXPECT_EQ(radio_command("FA", true)->answered, false);
  EXPECT_EQ(radio_command("MD", false), nullptr);
}

// A sample line of each row, its argument of the row's shape.
std::string sample_line(const RadioCommand& row) {
  std::string argument;
  switch (row.argument) {
    case Argument::bare: break;
    case Argument::hertz: argument = "00014250000"; break;
    case Argument::digit: argument = "1"; break;
    case Argument::channel: argument = " 05"; break;
    case Argument::memory_address: argument = "0005"; break;
    case Argument::memory_data: argument = "0 050001425000020    "; break;
  }
  return std::string(row.letters) + argument + ";";
}

// The simulated TS-440S knows every command of the table: it answers exactly the answered
// ones, with their letters first, and takes the others without a word. A set marked answered
// would wait out a pause for nothing; a query marked unanswered would go out beside another's
// answer and have its own answer taken for the next question.
TEST(RadioCommandTable, AnsweredAsTheRadioAnswers) {
  for (const RadioCommand& row : radio_commands) {
    const std::string line = sample_line(row);
    SCOPED_TRACE(line);
    ASSERT_TRUE(well_formed(row, line));
    tq27sim::RadioModel radio(tq27sim::Model::ts440);
    const tq27sim::Reply reply = radio.handle(std::string_view(line).substr(0, line.size() - 1));
    if (row.answered) {
      ASSERT_EQ(reply.kind, tq27sim::Reply::Kind::answer);
      EXPECT_EQ(reply.text.substr(0, 2), row.letters);
      EXPECT_EQ(reply.text.back(), ';');
    } else {
      EXPECT_EQ(reply.kind, tq27sim::Reply::Kind::none);
    }
  }
}

// A set that may go out beside a waiting answer is never answered and has no pause of its
// own; a query that lets sets into its pause is answered and has one.
TEST(RadioCommandTable, PauseSharingFitsTheAnswers) {
  for (const RadioCommand& row : radio_commands) {
    SCOPED_TRACE(std::string(row.letters));
    if (row.sharing == PauseSharing::joins) {
      EXPECT_FALSE(row.answered);
      EXPECT_EQ(row.pause, 0);
    }
    if (row.sharing == PauseSharing::hosts || row.poll_query) {
      EXPECT_TRUE(row.answered);
      EXPECT_GT(row.pause, 0);
      EXPECT_EQ(row.status, StatusEffect::asks);
    }
  }
}

TEST(Commands, TogglesDependOnTheExactStatusCharacter) {
  const auto with_at = [](int position, char c) {
    std::string answer = status_answer;
    answer[static_cast<std::size_t>(position - 1)] = c;
    return answer;
  };
  struct Case {
    const char* name;
    std::string answer;
    std::optional<std::string> split;
    std::optional<std::string> function;
  };
  const Case cases[] = {
      {"split off, VFO A", with_at(33, '0'), "SP1;", "FN1;"},
      {"split on", with_at(33, '1'), "SP0;", "FN1;"},
      {"split unknown", with_at(33, '2'), std::nullopt, "FN1;"},
      {"VFO B", with_at(31, '1'), "SP1;", "FN2;"},
      {"memory", with_at(31, '2'), "SP1;", "FN0;"},
      {"function unknown", with_at(31, '3'), "SP1;", std::nullopt},
      {"answer too short for either", status_answer.substr(0, 30), std::nullopt, std::nullopt},
      {"empty answer", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(command::toggle_split(c.answer), c.split);
    EXPECT_EQ(command::step_function(c.answer), c.function);
  }
}

TEST(Commands, QueriesAndSetsAreTheRadiosTexts) {
  struct Case {
    std::string built;
    const char* text;
  };
  const Case cases[] = {
      {command::status_memory_query(status_answer), "MR0005;"},
      {command::status_memory_query("IF0001"), "MR00;"},  // positions 27-28 missing
      {command::status_memory_query(std::string(26, ' ') + "?;"), "MR00?;;"},
      {command::receive_memory_query(5), "MR0005;"},
      {command::receive_memory_query(0), "MR0000;"},
      {command::transmit_memory_query(95), "MR1095;"},
      {command::set_frequency("A", "14250000"), "FA00014250000;"},
      {command::set_frequency("B", "07050000"), "FB00007050000;"},
      {command::vfo_frequency(Vfo::a, 7'074'000), "FA00007074000;"},
      {command::vfo_frequency(Vfo::b, 100'000), "FB00000100000;"},
      {command::vfo_frequency(Vfo::a, 30'000'000), "FA00030000000;"},
      {command::set_mode("3"), "MD3;"},
      {command::set_mode('6'), "MD6;"},
      {command::split(true), "SP1;"},
      {command::split(false), "SP0;"},
      {command::select_function(RadioFunction::vfo_a), "FN0;"},
      {command::select_function(RadioFunction::vfo_b), "FN1;"},
      {command::select_function(RadioFunction::memory), "FN2;"},
      {command::lock(true), "LK1;"},
      {command::lock(false), "LK0;"},
      {command::rit(true), "RT1;"},
      {command::rit(false), "RT0;"},
      {command::xit(true), "XT1;"},
      {command::xit(false), "XT0;"},
      {command::memory_channel(0), "MC 00;"},
      {command::memory_channel(5), "MC 05;"},
      {command::memory_channel(99), "MC 99;"},
      {std::string(command::identification), "ID;"},
      {std::string(command::status_query), "IF;"},
      {std::string(command::vfo_a_query), "FA;"},
      {std::string(command::vfo_b_query), "FB;"},
      {std::string(command::vfo_query(Vfo::a)), "FA;"},
      {std::string(command::vfo_query(Vfo::b)), "FB;"},
      {std::string(command::transmit), "TX;"},
      {std::string(command::receive), "RX;"},
      {std::string(command::step_up), "UP;"},
      {std::string(command::step_down), "DN;"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.text);
}

// One field is one memory write, however it was made.
// One field is one command: it ends at its first ";", and a cut field gets one, so that the
// radio never takes the next write as the rest of this one.
TEST(MemoryWrite, IsExactlyOneCommand) {
  struct Case {
    const char* field;
    const char* sent;
  };
  const Case cases[] = {
      {"MR0 050001425000020    ;", "MW0 050001425000020    ;"},
      {"", "MW;"},
      {"MR0 0500014", "MW0 0500014;"},
      {"MR0 050001425000020    x", "MW0 050001425000020    x;"},
      {"MR0 05;TX;MD3;0020    ;", "MW0 05;"},         // a file that would key the transmitter
      {"  ;MR0 0600014250000200", "MW;"},               // a late answer's tail in front
      {"MR0 050001425000020    ;MR", "MW0 050001425000020    ;"},
  };
  for (const Case& c : cases) EXPECT_EQ(command::memory_write(c.field), c.sent) << c.field;
}

}  // namespace
}  // namespace tq27
