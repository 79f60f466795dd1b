// The port question, the decision from the identification answer, and where the greetings
// and the no-communications report stand.

#include "shell/start_up.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/fake_serial_port.h"
#include "support/case_names.h"
#include "support/fake_terminal.h"
#include "support/terminal_keys.h"

namespace tq27 {
namespace {

using testing::FakeTerminal;
using testing::row;

struct ModelCase {
  const char* answer;
  RadioModel model;
  friend void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(c.answer));
  }
};

class ModelOf : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelOf, DecidesFromTheFifthCharacter) {
  EXPECT_EQ(model_of(GetParam().answer), GetParam().model);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ModelOf,
    ::testing::Values(ModelCase{"", RadioModel::not_recognised},
                      ModelCase{"ID004;", RadioModel::ts440s},
                      ModelCase{"ID005;", RadioModel::r5000},
                      ModelCase{"XXXX4", RadioModel::ts440s},      // the first four play no part
                      ModelCase{"xID004;", RadioModel::not_recognised},  // a stray byte shifts it
                      ModelCase{"ID00", RadioModel::not_recognised},     // shorter than five
                      ModelCase{"ID007;", RadioModel::not_recognised}),
    tq27::testing::CaseName(&ModelCase::answer));

// The identification on the line: open, "ID;", 100 counts (125 ms), the take, close, and
// nothing else; a late or missing answer is waited for in 1 ms steps.
struct IdentificationCase {
  const char* name;
  std::function<void(testing::FakeLine&)> radio;
  std::string id_answer;
  RadioModel model;
  int waited_ms;  // the steps of the wait beyond the pause
};

class Identification : public ::testing::TestWithParam<IdentificationCase> {};

TEST_P(Identification, OneExchangeOnItsOwnOpening) {
  const IdentificationCase& c = GetParam();
  testing::FakeSerial serial;
  c.radio(*serial.line);
  RadioLine line(serial.hooks());
  line.choose_port("COM2");
  FakeTerminal terminal;
  Console console{terminal};
  RunState run{console, line, {}, {}, {}};
  EXPECT_EQ(identify_radio(run), c.model);
  EXPECT_EQ(run.id_answer, c.id_answer);
  std::vector<std::string> expected = {"open /dev/fake-com2 4800,n,8,2", "line ID;", "sleep 125000"};
  expected.insert(expected.end(), static_cast<std::size_t>(c.waited_ms), "sleep 1000");
  if (!c.id_answer.empty()) expected.push_back("take " + c.id_answer);
  expected.push_back("close");
  EXPECT_EQ(serial.line->events_of({"open", "line", "sleep", "take", "close"}), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Radios, Identification,
    ::testing::Values(
        IdentificationCase{"Prompt",
                           [](testing::FakeLine& radio) {
                             radio.respond = [](const std::string& line) {
                               return line == "ID;" ? std::string("ID004;") : std::string();
                             };
                           },
                           "ID004;", RadioModel::ts440s, 0},
        // The answer begins 40 ms after the pause.
        IdentificationCase{"Late",
                           [](testing::FakeLine& radio) {
                             radio.arrivals = {{std::chrono::milliseconds(165), "ID005;"}};
                           },
                           "ID005;", RadioModel::r5000, 40},
        IdentificationCase{"Silent", [](testing::FakeLine&) {}, "", RadioModel::not_recognised,
                           300}),
    tq27::testing::CaseName());

struct PortFixture : ::testing::Test {
  FakeTerminal terminal;
  Console console{terminal};
  RadioLine line;
  RunState run{console, line, {}, {}, {}};
};

TEST_F(PortFixture, AsksAgainUntilExactlyOneOrTwo) {
  for (const char* typed : {"3\r", "01\r", " 1 x\r", "\r", " 2 \r"}) terminal.type(typed);
  ask_port(run);
  EXPECT_EQ(line.port_name(), "COM2");
  // The last question stands alone on a cleared screen, the cursor behind the typed text.
  const std::string question = "              Which Com Port  1 or 2 ?  2 ";
  EXPECT_EQ(row(console, 10).substr(0, question.size()), question);
  EXPECT_EQ(row(console, 9), std::string(80, ' '));
  EXPECT_EQ(row(console, 11), std::string(80, ' '));
  EXPECT_EQ(console.screen().cursor_row(), 10);
  EXPECT_EQ(console.screen().cursor_column(), 43);
}

TEST_F(PortFixture, OneIsCom1) {
  terminal.type("1\r");
  ask_port(run);
  EXPECT_EQ(line.port_name(), "COM1");
}

TEST_F(PortFixture, NoCommunicationsReportStandsEightLinesBelowTheAnswer) {
  terminal.type("1\r");
  ask_port(run);
  // The report's closing clear blanks it; with no key to come the wait ends the test there.
  EXPECT_THROW(report_no_communications(run), Terminated);
  const auto starts_with = [&](int r, const std::string& text) {
    EXPECT_EQ(row(console, r).substr(0, text.size()), text) << "row " << r;
    EXPECT_EQ(row(console, r).find_first_not_of(' ', text.size()), std::string::npos);
  };
  const std::string indent(19, ' ');
  starts_with(18, indent + "No communications between the radio and the computer!!!");
  starts_with(19, indent + "Sorry, but the control program is going to terminate!!!");
  starts_with(20, indent + "Check to see that all the conntection properly made.");
  starts_with(21, "");
  starts_with(22, std::string(29, ' ') + " Any key to continue.");
}

// --port answers the question: it shows as if typed, no key is read, the port is chosen.
TEST_F(PortFixture, AGivenPortShowsAsTypedAndReadsNoKey) {
  run.given_port = "2";
  terminal.type("1\r");  // waiting, and not taken
  ask_port(run);
  EXPECT_EQ(line.port_name(), "COM2");
  const std::string question = "              Which Com Port  1 or 2 ? 2";
  EXPECT_EQ(row(console, 10).substr(0, question.size() + 1), question + " ");
  EXPECT_FALSE(terminal.all_read());
}

// With nobody at the keyboard, the greeting and the no-communications report end their waits
// by themselves, each after its own time; a key still ends them at once.
struct UnattendedWaitCase {
  const char* name;
  std::function<void(RunState&)> screen;
  std::chrono::milliseconds limit;
  friend void PrintTo(const UnattendedWaitCase& c, std::ostream* out) { *out << c.name; }
};

class UnattendedWait : public PortFixture,
                       public ::testing::WithParamInterface<UnattendedWaitCase> {};

TEST_P(UnattendedWait, EndsByItselfAfterItsTime) {
  run.given_port = "1";
  const auto start = std::chrono::steady_clock::now();
  GetParam().screen(run);
  EXPECT_GE(std::chrono::steady_clock::now() - start, GetParam().limit);
  EXPECT_EQ(run.last_key, "");
  ASSERT_FALSE(terminal.timeouts.empty());
  EXPECT_LE(terminal.timeouts.front(), GetParam().limit.count());
  EXPECT_GT(terminal.timeouts.front(), GetParam().limit.count() - 100);
}

TEST_P(UnattendedWait, AKeyEndsItAtOnce) {
  run.given_port = "1";
  terminal.type_later("x");
  const auto start = std::chrono::steady_clock::now();
  GetParam().screen(run);
  EXPECT_LT(std::chrono::steady_clock::now() - start, GetParam().limit);
  EXPECT_EQ(run.last_key, "x");
}

TEST_P(UnattendedWait, WaitsForAKeyWithoutLimitWhenThePortWasAsked) {
  terminal.type_later("x");
  GetParam().screen(run);
  EXPECT_EQ(terminal.timeouts, std::vector<int>{-1});
}

INSTANTIATE_TEST_SUITE_P(
    Screens, UnattendedWait,
    ::testing::Values(
        UnattendedWaitCase{"Greeting",
                           [](RunState& run) { greet_radio(run, RadioModel::ts440s); },
                           std::chrono::milliseconds(2000)},
        UnattendedWaitCase{"NoCommunications",
                           [](RunState& run) { report_no_communications(run); },
                           std::chrono::milliseconds(5000)}),
    tq27::testing::CaseName());

// What the operator reads on stderr after the no-communications report: the device and its
// settings, and what came back, told apart by the faults owners meet.
struct NoCommunicationsCase {
  const char* name;
  std::string id_answer;
  std::string told;  // the end of the line, after the device and the settings
  friend void PrintTo(const NoCommunicationsCase& c, std::ostream* out) { *out << c.name; }
};

class NoCommunicationsDetail : public ::testing::TestWithParam<NoCommunicationsCase> {};

TEST_P(NoCommunicationsDetail, NamesTheDeviceTheSettingsAndWhatCameBack) {
  FakeTerminal terminal;
  Console console{terminal};
  LinkHooks hooks;
  hooks.getenv = [](const char* name) -> const char* {
    return std::string_view(name) == "TQ27_COM2" ? "/dev/ttyUSB1" : nullptr;
  };
  RadioLine line(hooks);
  line.choose_port("COM2");
  RunState run{console, line, GetParam().id_answer, {}, {}};
  EXPECT_EQ(no_communications_detail(run),
            "no communications: COM2 is /dev/ttyUSB1, opened at 4800,n,8,2 (baud, parity, data "
            "bits, stop bits); " + GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NoCommunicationsDetail,
    ::testing::Values(
        NoCommunicationsCase{"Nothing", "",
                             "nothing came back to \"ID;\" (check the port, the cable, and that "
                             "the radio and its interface unit are on)"},
        // At a wrong speed the radio's answer arrives as bytes of any value, escaped here.
        NoCommunicationsCase{"NoiseIsEscaped", std::string("\xf8\x1b[2J\0\x80", 7),
                             "7 bytes came back that are no identification answer: "
                             "\"\\xF8\\x1B[2J\\x00\\x80\" (a wrong speed or a wrong cable "
                             "makes noise like this)"},
        NoCommunicationsCase{"StrayByteBeforeTheAnswer", "xID004;",
                             "7 bytes came back that are no identification answer: \"xID004;\" "
                             "(a wrong speed or a wrong cable makes noise like this)"},
        NoCommunicationsCase{"UnknownRadio", "ID007;",
                             "the radio answered \"ID007;\", which is neither a TS-440S "
                             "(\"ID004;\") nor an R-5000 (\"ID005;\")"}),
    tq27::testing::CaseName());

struct GreetingCase {
  const char* name;
  RadioModel model;
  const char* row9;
  const char* row11;
  friend void PrintTo(const GreetingCase& c, std::ostream* out) { *out << c.name; }
};

class Greeting : public ::testing::TestWithParam<GreetingCase> {};

TEST_P(Greeting, StandsAtRowsNineAndEleven) {
  FakeTerminal terminal;
  Console console{terminal};
  RadioLine line;
  RunState run{console, line, {}, {}, {}};
  terminal.type(testing::terminal_keys::f1);  // F1 ends the wait like any key
  greet_radio(run, GetParam().model);
  EXPECT_EQ(run.last_key, std::string("\0\x3b", 2));
  const std::string row9 = std::string(19, ' ') + GetParam().row9;
  const std::string row11 = std::string(29, ' ') + GetParam().row11;
  EXPECT_EQ(row(console, 9).substr(0, row9.size()), row9);
  EXPECT_EQ(row(console, 11).substr(0, row11.size()), row11);
  EXPECT_EQ(row(console, 10), std::string(80, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Radios, Greeting,
    ::testing::Values(GreetingCase{"Ts440s", RadioModel::ts440s,
                                   " I see that you are using a Kenwood TS-440S",
                                   " Any Key to Continue"},
                      GreetingCase{"R5000", RadioModel::r5000,
                                   "I see that you are using the Kenwood  R-5000",
                                   "Any Key to Continue"}),
    tq27::testing::CaseName());

}  // namespace
}  // namespace tq27
