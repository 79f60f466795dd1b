#include "rigctl/request_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/fake_radio_access.h"

namespace tq27::rigctl {
namespace {

using Sent = std::vector<std::string>;

FakeRadioAccess ts440(const StatusFields& fields = {}) {
  FakeRadioAccess radio;
  radio.status = if_answer(fields);
  return radio;
}

FakeRadioAccess r5000(const StatusFields& fields = {}) {
  FakeRadioAccess radio = ts440(fields);
  radio.model = RadioModelKind::r5000;
  return radio;
}

FakeRadioAccess on_vfo_b() { return ts440({.hz = 7'050'000, .function = '1'}); }
FakeRadioAccess in_memory() {
  return ts440({.hz = 7'030'000, .channel = 5, .mode = '3', .function = '2'});
}

struct AnswerCase {
  const char* name;
  std::string line;
  FakeRadioAccess radio;
  std::string answer;
  Sent sent;
};

class Respond : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Respond, AnswersAndSendsAsExpected) {
  const AnswerCase& c = GetParam();
  FakeRadioAccess radio = c.radio;
  EXPECT_EQ(answer_line(c.line, radio), c.answer) << c.line;
  EXPECT_EQ(radio.sent, c.sent) << c.line;
  // Line time: no answer of the radio is asked for twice.
  std::vector<std::string> asked = radio.asked;
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(std::adjacent_find(asked.begin(), asked.end()), asked.end()) << c.line;
}

// What each read costs on the line.
struct AskedCase {
  const char* name;
  std::string line;
  FakeRadioAccess radio;
  Sent asked;
};

class Asks : public ::testing::TestWithParam<AskedCase> {};

TEST_P(Asks, OnlyWhatTheAnswerNeeds) {
  FakeRadioAccess radio = GetParam().radio;
  answer_line(GetParam().line, radio);
  EXPECT_EQ(radio.asked, GetParam().asked);
}

std::string case_name(const ::testing::TestParamInfo<AnswerCase>& info) {
  return info.param.name;
}

std::string asked_name(const ::testing::TestParamInfo<AskedCase>& info) {
  return info.param.name;
}

const std::string rprt0 = "RPRT 0\n";
const std::string invalid = "RPRT -1\n";
const std::string not_available = "RPRT -11\n";

INSTANTIATE_TEST_SUITE_P(
    Frequency, Respond,
    ::testing::Values(
        AnswerCase{"GetPlain", "f", ts440(), "14250000\n", {}},
        AnswerCase{"GetLongName", "\\get_freq", ts440(), "14250000\n", {}},
        AnswerCase{"GetPlus", "+f", ts440(), "get_freq:\nFrequency: 14250000\nRPRT 0\n", {}},
        AnswerCase{"GetSemicolon", ";f", ts440(), "get_freq:;Frequency: 14250000;RPRT 0\n", {}},
        AnswerCase{"GetBar", "|\\get_freq", ts440(), "get_freq:|Frequency: 14250000|RPRT 0\n",
                   {}},
        AnswerCase{"GetComma", ",f", ts440(), "get_freq:,Frequency: 14250000,RPRT 0\n", {}},
        AnswerCase{"GetInMemory", "f", in_memory(), "7030000\n", {}},
        // Transmitting split, the status shows the other VFO: VFO A's own is read.
        AnswerCase{"GetWhileTransmittingSplit", "f",
                   ts440({.hz = 7'050'000, .transmitting = '1', .split = '1'}), "14250000\n",
                   {}},
        AnswerCase{"SetVfoA", "F 7074000", ts440(), rprt0, {"FA00007074000;"}},
        AnswerCase{"SetVfoB", "F 7074000", on_vfo_b(), rprt0, {"FB00007074000;"}},
        AnswerCase{"SetHamlibsDecimals", "\\set_freq 7074000.000000", ts440(), rprt0,
                   {"FA00007074000;"}},
        AnswerCase{"SetRoundsToWholeHertz", "F 7074004.5", ts440(), rprt0, {"FA00007074005;"}},
        AnswerCase{"SetLowest", "F 100000", ts440(), rprt0, {"FA00000100000;"}},
        AnswerCase{"SetHighest", "F 30000000", ts440(), rprt0, {"FA00030000000;"}},
        AnswerCase{"SetPlus", "+F 7074000", ts440(), "set_freq: 7074000\nRPRT 0\n",
                   {"FA00007074000;"}},
        AnswerCase{"SetSemicolon", ";F 7074000", ts440(), "set_freq: 7074000;RPRT 0\n",
                   {"FA00007074000;"}},
        AnswerCase{"SetInMemory", "F 7074000", in_memory(), not_available, {}},
        AnswerCase{"SetBelowTheRange", "F 99999", ts440(), invalid, {}},
        AnswerCase{"SetAboveTheRange", "F 30000001", ts440(), invalid, {}},
        AnswerCase{"SetNotANumber", "F abc", ts440(), invalid, {}},
        AnswerCase{"SetNotANumberPlus", "+F abc", ts440(), "set_freq: abc\nRPRT -1\n", {}},
        AnswerCase{"SetMissingArgument", "F", ts440(), invalid, {}},
        AnswerCase{"SetMissingArgumentPlus", "+F", ts440(), "set_freq:\nRPRT -1\n", {}},
        AnswerCase{"R5000Set", "F 7074000", r5000(), rprt0, {"FA00007074000;"}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Mode, Respond,
    ::testing::Values(
        AnswerCase{"GetPlain", "m", ts440(), "USB\n2200\n", {}},
        AnswerCase{"GetPlus", "+m", ts440(), "get_mode:\nMode: USB\nPassband: 2200\nRPRT 0\n", {}},
        AnswerCase{"GetComma", ",m", ts440(), "get_mode:,Mode: USB,Passband: 2200,RPRT 0\n", {}},
        AnswerCase{"GetFsk", "m", ts440({.mode = '6'}), "RTTY\n2200\n", {}},
        AnswerCase{"GetAm", "m", ts440({.mode = '5'}), "AM\n6000\n", {}},
        AnswerCase{"GetFm", "m", ts440({.mode = '4'}), "FM\n12000\n", {}},
        AnswerCase{"GetR5000Passband", "m", r5000({.mode = '1'}), "LSB\n2400\n", {}},
        AnswerCase{"GetNoModeKnown", "m", ts440({.mode = '0'}), "RPRT -8\n", {}},
        AnswerCase{"SetLsb", "M LSB 0", ts440(), rprt0, {"MD1;"}},
        AnswerCase{"SetUsbAnyPassband", "M USB 2400", ts440(), rprt0, {"MD2;"}},
        AnswerCase{"SetCwPassbandUnchanged", "M CW -1", ts440(), rprt0, {"MD3;"}},
        AnswerCase{"SetFm", "\\set_mode FM 0", ts440(), rprt0, {"MD4;"}},
        AnswerCase{"SetAm", "M AM 0", ts440(), rprt0, {"MD5;"}},
        AnswerCase{"SetRttyIsFsk", "M RTTY 0", ts440(), rprt0, {"MD6;"}},
        AnswerCase{"SetPlus", "+M LSB 0", ts440(), "set_mode: LSB 0\nRPRT 0\n", {"MD1;"}},
        AnswerCase{"SetBar", "|M LSB 0", ts440(), "set_mode: LSB 0|RPRT 0\n", {"MD1;"}},
        AnswerCase{"SetModeTheRadioLacks", "M PKTUSB 0", ts440(), not_available, {}},
        AnswerCase{"SetReverseCw", "M CWR 0", ts440(), not_available, {}},
        AnswerCase{"SetModeNamesAreCaseSensitive", "M usb 0", ts440(), invalid, {}},
        AnswerCase{"SetUnknownMode", "M FOO 0", ts440(), invalid, {}},
        AnswerCase{"SetBadPassband", "M USB wide", ts440(), invalid, {}},
        AnswerCase{"SetBadPassbandBeforeUnavailableMode", "M PKTUSB x", ts440(), invalid, {}},
        AnswerCase{"SetMissingPassband", "M USB", ts440(), invalid, {}},
        AnswerCase{"ListModes", "M ?", ts440(), "AM CW USB LSB RTTY FM \nRPRT 0\n", {}},
        AnswerCase{"ListModesPlus", "+M ?", ts440(),
                   "set_mode: ?\nAM CW USB LSB RTTY FM \nRPRT 0\n", {}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Vfo, Respond,
    ::testing::Values(
        AnswerCase{"GetA", "v", ts440(), "VFOA\n", {}},
        AnswerCase{"GetB", "v", on_vfo_b(), "VFOB\n", {}},
        AnswerCase{"GetMemory", "v", in_memory(), "MEM\n", {}},
        AnswerCase{"GetPlus", "+v", ts440(), "get_vfo:\nVFO: VFOA\nRPRT 0\n", {}},
        AnswerCase{"GetSemicolon", ";v", ts440(), "get_vfo:;VFO: VFOA;RPRT 0\n", {}},
        AnswerCase{"SetA", "V VFOA", on_vfo_b(), rprt0, {"FN0;"}},
        AnswerCase{"SetB", "V VFOB", ts440(), rprt0, {"FN1;"}},
        AnswerCase{"SetMemory", "\\set_vfo MEM", ts440(), rprt0, {"FN2;"}},
        AnswerCase{"SetCurrentDoesNothing", "V currVFO", ts440(), rprt0, {}},
        AnswerCase{"SetPlus", "+V VFOB", ts440(), "set_vfo: VFOB\nRPRT 0\n", {"FN1;"}},
        AnswerCase{"SetVfoTheRadioLacks", "V VFOC", ts440(), not_available, {}},
        AnswerCase{"SetMainSub", "V Main", ts440(), not_available, {}},
        AnswerCase{"SetUnknownName", "V A", ts440(), invalid, {}},
        AnswerCase{"SetMissing", "V", ts440(), invalid, {}},
        AnswerCase{"ListVfos", "V ?", ts440(), "VFOA VFOB MEM \nRPRT 0\n", {}},
        AnswerCase{"InfoA", "\\get_vfo_info VFOA", on_vfo_b(), "14250000\nUSB\n2200\n0\n0\n",
                   {}},
        AnswerCase{"InfoBPlus", "+\\get_vfo_info VFOB", ts440(),
                   "get_vfo_info: VFOB\nFreq: 7050000\nMode: USB\nWidth: 2200\nSplit: 0\n"
                   "SatMode: 0\nRPRT 0\n",
                   {}},
        AnswerCase{"InfoCurrentSemicolon", ";\\get_vfo_info currVFO", ts440({.split = '1'}),
                   "get_vfo_info: currVFO;Freq: 14250000;Mode: USB;Width: 2200;Split: 1;"
                   "SatMode: 0;RPRT 0\n",
                   {}},
        AnswerCase{"InfoCurrentInMemory", "\\get_vfo_info currVFO", in_memory(),
                   "7030000\nCW\n2200\n0\n0\n", {}},
        AnswerCase{"InfoVfoTheRadioLacks", "\\get_vfo_info VFOC", ts440(), not_available, {}},
        AnswerCase{"InfoUnknownName", "\\get_vfo_info B", ts440(), invalid, {}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Split, Respond,
    ::testing::Values(
        AnswerCase{"GetOff", "s", ts440(), "0\nVFOA\n", {}},
        AnswerCase{"GetOffOnB", "s", on_vfo_b(), "0\nVFOB\n", {}},
        AnswerCase{"GetOnFromA", "s", ts440({.split = '1'}), "1\nVFOB\n", {}},
        AnswerCase{"GetOnFromB", "s", ts440({.function = '1', .split = '1'}), "1\nVFOA\n", {}},
        AnswerCase{"GetInMemory", "s", in_memory(), "0\nMEM\n", {}},
        AnswerCase{"GetPlus", "+s", ts440({.split = '1'}),
                   "get_split_vfo:\nSplit: 1\nTX VFO: VFOB\nRPRT 0\n", {}},
        AnswerCase{"GetSemicolon", ";s", ts440(), "get_split_vfo:;Split: 0;TX VFO: VFOA;RPRT 0\n",
                   {}},
        AnswerCase{"SetOn", "S 1 VFOB", ts440(), rprt0, {"SP1;"}},
        AnswerCase{"SetOff", "S 0 VFOA", ts440({.split = '1'}), rprt0, {"SP0;"}},
        AnswerCase{"SetOnTheTransmitVfo", "\\set_split_vfo 1 TX", ts440(), rprt0, {"SP1;"}},
        AnswerCase{"SetPlus", "+S 1 VFOB", ts440(), "set_split_vfo: 1 VFOB\nRPRT 0\n",
                   {"SP1;"}},
        AnswerCase{"SetBadSwitch", "S 2 VFOB", ts440(), invalid, {}},
        AnswerCase{"SetNotANumber", "S x VFOB", ts440(), invalid, {}},
        AnswerCase{"SetVfoTheRadioLacks", "S 1 VFOC", ts440(), not_available, {}},
        AnswerCase{"SetOnMemory", "S 1 MEM", ts440(), not_available, {}},
        AnswerCase{"SetMissingVfo", "S 1", ts440(), invalid, {}},
        AnswerCase{"R5000Set", "S 1 VFOB", r5000(), not_available, {}},
        AnswerCase{"R5000SetOff", "S 0 VFOA", r5000(), not_available, {}},
        AnswerCase{"R5000Get", "s", r5000(), "0\nVFOA\n", {}},
        AnswerCase{"GetFrequencyFromA", "i", ts440(), "7050000\n", {}},
        AnswerCase{"GetFrequencyFromB", "i", on_vfo_b(), "14250000\n", {}},
        AnswerCase{"GetFrequencyPlus", "+i", ts440(),
                   "get_split_freq:\nTX Frequency: 7050000\nRPRT 0\n", {}},
        AnswerCase{"GetFrequencyInMemory", "i", in_memory(), not_available, {}},
        AnswerCase{"SetFrequencyFromA", "I 7076000", ts440(), rprt0, {"FB00007076000;"}},
        AnswerCase{"SetFrequencyFromB", "\\set_split_freq 7076000.000000", on_vfo_b(), rprt0,
                   {"FA00007076000;"}},
        AnswerCase{"SetFrequencyInMemory", "I 7076000", in_memory(), not_available, {}},
        AnswerCase{"SetFrequencyOutOfRange", "I 31000000", ts440(), invalid, {}},
        AnswerCase{"R5000GetFrequency", "i", r5000(), not_available, {}},
        AnswerCase{"R5000SetFrequency", "I 7076000", r5000(), not_available, {}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Transmit, Respond,
    ::testing::Values(
        AnswerCase{"GetReceiving", "t", ts440(), "0\n", {}},
        AnswerCase{"GetTransmitting", "t", ts440({.transmitting = '1'}), "1\n", {}},
        AnswerCase{"GetPlus", "+t", ts440(), "get_ptt:\nPTT: 0\nRPRT 0\n", {}},
        AnswerCase{"On", "T 1", ts440(), rprt0, {"TX;"}},
        AnswerCase{"Off", "T 0", ts440({.transmitting = '1'}), rprt0, {"RX;"}},
        AnswerCase{"OnFromTheMicrophone", "T 2", ts440(), rprt0, {"TX;"}},
        AnswerCase{"OnWithData", "\\set_ptt 3", ts440(), rprt0, {"TX;"}},
        AnswerCase{"OnPlus", "+T 1", ts440(), "set_ptt: 1\nRPRT 0\n", {"TX;"}},
        AnswerCase{"OnComma", ",T 1", ts440(), "set_ptt: 1,RPRT 0\n", {"TX;"}},
        AnswerCase{"BadValue", "T 4", ts440(), invalid, {}},
        AnswerCase{"NotANumber", "T on", ts440(), invalid, {}},
        AnswerCase{"R5000On", "T 1", r5000(), not_available, {}},
        AnswerCase{"R5000Off", "T 0", r5000(), not_available, {}},
        AnswerCase{"R5000Get", "t", r5000({.transmitting = '1'}), "0\n", {}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Offsets, Respond,
    ::testing::Values(
        AnswerCase{"RitOff", "j", ts440({.offset = 520}), "0\n", {}},
        AnswerCase{"RitOn", "j", ts440({.offset = 520, .rit = '1'}), "520\n", {}},
        AnswerCase{"RitOnBelow", "j", ts440({.offset = -120, .rit = '1'}), "-120\n", {}},
        AnswerCase{"RitPlus", "+j", ts440({.offset = 520, .rit = '1'}),
                   "get_rit:\nRIT: 520\nRPRT 0\n", {}},
        AnswerCase{"XitOn", "z", ts440({.offset = -1270, .xit = '1'}), "-1270\n", {}},
        AnswerCase{"XitOffWhileRitOn", "z", ts440({.offset = 100, .rit = '1'}), "0\n", {}},
        AnswerCase{"R5000Xit", "z", r5000(), not_available, {}},
        AnswerCase{"SetRit", "J 100", ts440(), not_available, {}},
        AnswerCase{"SetRitPlus", "+J 100", ts440(), "set_rit: 100\nRPRT -11\n", {}},
        AnswerCase{"SetXit", "\\set_xit 100", ts440(), not_available, {}}),
    case_name);

// The radio's own switches and steps that Hamlib reaches.
INSTANTIATE_TEST_SUITE_P(
    Panel, Respond,
    ::testing::Values(
        AnswerCase{"LockOn", "U LOCK 1", ts440(), rprt0, {"LK1;"}},
        AnswerCase{"LockOff", "+U LOCK 0", ts440(), "set_func: LOCK 0\nRPRT 0\n", {"LK0;"}},
        AnswerCase{"RitOn", "U RIT 1", ts440(), rprt0, {"RT1;"}},
        AnswerCase{"XitOff", "\\set_func XIT 0", ts440(), rprt0, {"XT0;"}},
        AnswerCase{"SwitchTheRadioLacks", "U NB 1", ts440(), not_available, {}},
        AnswerCase{"SwitchNotANumber", "U LOCK on", ts440(), invalid, {}},
        AnswerCase{"R5000Xit", "U XIT 1", r5000(), not_available, {}},
        AnswerCase{"R5000Rit", "U RIT 1", r5000(), rprt0, {"RT1;"}},
        AnswerCase{"ListSwitches", "U ?", ts440(), "LOCK RIT XIT \n" + rprt0, {}},
        AnswerCase{"R5000ListSwitches", "U ?", r5000(), "LOCK RIT \n" + rprt0, {}},
        AnswerCase{"ReadRit", "u RIT", ts440({.rit = '1'}), "1\n", {}},
        // rigctld gives this value no label.
        AnswerCase{"ReadXitPlus", "+u XIT", ts440(), "get_func: XIT\n0\nRPRT 0\n", {}},
        AnswerCase{"ReadLockCannot", "u LOCK", ts440(), not_available, {}},
        AnswerCase{"R5000ReadXit", "u XIT", r5000(), not_available, {}},
        AnswerCase{"Channel", "e", ts440({.channel = 42}), "42\n", {}},
        AnswerCase{"ChannelPlus", "+e", in_memory(), "get_mem:\nMemory#: 5\nRPRT 0\n", {}},
        AnswerCase{"SelectChannel", "E 5", ts440(), rprt0, {"MC 05;"}},
        AnswerCase{"SelectLastChannel", "E 99", ts440(), rprt0, {"MC 99;"}},
        AnswerCase{"SelectChannelOutOfRange", "E 100", ts440(), invalid, {}},
        AnswerCase{"SelectChannelNegative", "E -1", ts440(), invalid, {}},
        AnswerCase{"StepUp", "G UP", ts440(), rprt0, {"UP;"}},
        AnswerCase{"StepDownPlus", "+G DOWN", in_memory(), "vfo_op: DOWN\nRPRT 0\n", {"DN;"}},
        AnswerCase{"OperationTheRadioLacks", "G CPY", ts440(), not_available, {}},
        AnswerCase{"ListOperations", "G ?", ts440(), "UP DOWN \n" + rprt0, {}},
        AnswerCase{"Info", "_", ts440(), "Kenwood TS-440S\n", {}},
        AnswerCase{"InfoPlus", "+_", r5000(), "get_info:\nInfo: Kenwood R-5000\nRPRT 0\n", {}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Housekeeping, Respond,
    ::testing::Values(
        AnswerCase{"CheckVfo", "\\chk_vfo", ts440(), "0\n", {}},
        AnswerCase{"CheckVfoPlus", "+\\chk_vfo", ts440(), "ChkVFO: 0\n", {}},
        AnswerCase{"CheckVfoSemicolon", ";\\chk_vfo", ts440(), "ChkVFO: 0\n\n", {}},
        AnswerCase{"PowerStatus", "\\get_powerstat", ts440(), "1\n", {}},
        AnswerCase{"PowerStatusPlus", "+\\get_powerstat", ts440(),
                   "get_powerstat:\nPower Status: 1\nRPRT 0\n", {}},
        // rigctld ends this value with a line end whatever the separator.
        AnswerCase{"PowerStatusSemicolon", ";\\get_powerstat", ts440(),
                   "get_powerstat:;Power Status: 1\nRPRT 0\n", {}},
        AnswerCase{"LockMode", "\\get_lock_mode", ts440(), "0\nRPRT 0\n", {}},
        AnswerCase{"LockModePlus", "+\\get_lock_mode", ts440(),
                   "get_lock_mode:\nLocked: 0\nRPRT 0\n", {}},
        AnswerCase{"Unlock", "\\set_lock_mode 0", ts440(), rprt0, {}},
        AnswerCase{"Lock", "\\set_lock_mode 1", ts440(), not_available, {}},
        AnswerCase{"Quit", "q", ts440(), rprt0, {}},
        AnswerCase{"QuitPlus", "+Q", ts440(), rprt0, {}},
        AnswerCase{"Empty", "", ts440(), "", {}},
        AnswerCase{"Comment", "# F 7074000", ts440(), "", {}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Refused, Respond,
    ::testing::Values(
        AnswerCase{"NotForThisRadio", "n", ts440(), not_available, {}},
        AnswerCase{"NotForThisRadioPlus", "+n", ts440(), "get_ts:\nRPRT -11\n", {}},
        AnswerCase{"NotForThisRadioBar", "|\\get_level STRENGTH", ts440(),
                   "get_level: STRENGTH|RPRT -11\n", {}},
        AnswerCase{"RawCommand", "w TX;", ts440(), not_available, {}},
        AnswerCase{"RawCommandLong", "\\send_raw ; TX;", ts440(), not_available, {}},
        AnswerCase{"Halt", "\\halt", ts440(), not_available, {}},
        AnswerCase{"VfoOnEveryLine", "\\set_vfo_opt 1", ts440(), not_available, {}},
        AnswerCase{"UnknownLongName", "\\quit", ts440(), invalid, {}},
        AnswerCase{"UnknownLongNamePlus", "+\\get_frequency", ts440(), invalid, {}},
        AnswerCase{"UnknownCharacter", "9", ts440(), invalid, {}},
        AnswerCase{"ArgumentRunIntoTheLetter", "F7074000", ts440(), invalid, {}},
        AnswerCase{"ControlCodes", "F 7074000\x1b", ts440(), invalid, {}},
        // A line end never reaches a line: it ends one.
        AnswerCase{"CarriageReturnInside", "F 7074000\r", ts440(), invalid, {}}),
    case_name);

// Several requests on a line: each answered in turn, in the form its own prefix asks for. Each
// asks the radio for itself; the server's access saves the line the repeated queries.
class LineOfRequests : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(LineOfRequests, AnswersEachInTurn) {
  const AnswerCase& c = GetParam();
  FakeRadioAccess radio = c.radio;
  EXPECT_EQ(answer_line(c.line, radio), c.answer) << c.line;
  EXPECT_EQ(radio.sent, c.sent) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineOfRequests,
    ::testing::Values(
        AnswerCase{"CqrlogsPoll", "fmv", ts440(), "14250000\nUSB\n2200\nVFOA\n", {}},
        AnswerCase{"WithBlanks", "f m", ts440(), "14250000\nUSB\n2200\n", {}},
        AnswerCase{"PrefixOnTheFirst", ";fm", ts440(),
                   "get_freq:;Frequency: 14250000;RPRT 0\nUSB\n2200\n", {}},
        AnswerCase{"TwoPrefixes", "+f;m", ts440(),
                   "get_freq:\nFrequency: 14250000\nRPRT 0\n"
                   "get_mode:;Mode: USB;Passband: 2200;RPRT 0\n", {}},
        AnswerCase{"SetThenRead", "F 7074000 M LSB 0", ts440(), rprt0 + rprt0,
                   {"FA00007074000;", "MD1;"}},
        AnswerCase{"ExtraArgumentIsAMistakeAfterTheAnswer", "+f VFOA", ts440(),
                   "get_freq:\nFrequency: 14250000\nRPRT 0\nRPRT -1\n", {}},
        AnswerCase{"MistakeStopsTheLine", "T 1 0 T 0", ts440(), rprt0 + invalid, {"TX;"}},
        AnswerCase{"QuitStopsTheLine", "fq F 7074000", ts440(), "14250000\n" + rprt0, {}},
        AnswerCase{"CommentAfterARequest", "f #F 7074000", ts440(), "14250000\n", {}}),
    case_name);

// The transmit VFO's mode, which the radio sets and shows only on that VFO: what goes to the
// radio, in order.
struct SplitModeCase {
  const char* name;
  std::string line;
  FakeRadioAccess radio;
  std::string answer;
  Sent line_to_radio;
};

class SplitMode : public ::testing::TestWithParam<SplitModeCase> {};

TEST_P(SplitMode, GoesOverToTheTransmitVfoAndBack) {
  const SplitModeCase& c = GetParam();
  FakeRadioAccess radio = c.radio;
  EXPECT_EQ(answer_line(c.line, radio), c.answer) << c.line;
  EXPECT_EQ(radio.line, c.line_to_radio) << c.line;
}

std::string split_case_name(const ::testing::TestParamInfo<SplitModeCase>& info) {
  return info.param.name;
}

// VFO A on 14.250 MHz USB, VFO B on 7.050 MHz LSB.
FakeRadioAccess two_vfos(char on = '0') {
  const StatusFields a{.hz = 14'250'000, .mode = '2', .function = '0'};
  const StatusFields b{.hz = 7'050'000, .mode = '1', .function = '1'};
  FakeRadioAccess radio = ts440(on == '0' ? a : b);
  radio.other_vfo_status = if_answer(on == '0' ? b : a);
  return radio;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitMode,
    ::testing::Values(
        // WSJT-X's "Split Operation: Rig" with a mode: set_split_freq_mode.
        SplitModeCase{"SetFromA", "X USB 0", ts440(), rprt0, {"IF;", "FN1;", "MD2;", "FN0;"}},
        SplitModeCase{"SetFromB", "X LSB 2400", on_vfo_b(), rprt0,
                      {"IF;", "FN0;", "MD1;", "FN1;"}},
        SplitModeCase{"SetWhileSplit", "+X CW 0", ts440({.split = '1'}),
                      "set_split_mode: CW 0\nRPRT 0\n", {"IF;", "FN1;", "MD3;", "FN0;"}},
        SplitModeCase{"SetWithFrequency", "K 7050000 USB 0", ts440(), rprt0,
                      {"IF;", "FN1;", "MD2;", "FN0;", "FB00007050000;"}},
        SplitModeCase{"SetWithFrequencyFromB", "\\set_split_freq_mode 14074000.000000 RTTY 0",
                      on_vfo_b(), rprt0, {"IF;", "FN0;", "MD6;", "FN1;", "FA00014074000;"}},
        SplitModeCase{"ListModes", "X ?", ts440(), "AM CW USB LSB RTTY FM \nRPRT 0\n", {}},
        SplitModeCase{"ModeTheRadioLacks", "X PKTUSB 0", ts440(), not_available, {}},
        SplitModeCase{"UnknownMode", "X usb 0", ts440(), invalid, {}},
        SplitModeCase{"MissingPassband", "X USB", ts440(), invalid, {}},
        SplitModeCase{"FrequencyOutOfRange", "K 31000000 USB 0", ts440(), invalid, {}},
        SplitModeCase{"InMemory", "K 7050000 USB 0", in_memory(), not_available, {"IF;"}},
        SplitModeCase{"R5000", "X USB 0", r5000(), not_available, {}},
        SplitModeCase{"GetFromA", "x", two_vfos('0'), "LSB\n2200\n",
                      {"IF;", "FN1;", "IF;", "FN0;"}},
        SplitModeCase{"GetWithFrequencyFromB", "+k", two_vfos('1'),
                      "get_split_freq_mode:\nTX Frequency: 14250000\nTX Mode: USB\n"
                      "TX Passband: 2200\nRPRT 0\n",
                      {"IF;", "FN0;", "IF;", "FN1;"}},
        SplitModeCase{"GetInMemory", "x", in_memory(), not_available, {"IF;"}},
        SplitModeCase{"GetR5000", "k", r5000(), not_available, {}}),
    split_case_name);

// A set that needs only the function takes what the server knows of it and asks nothing: what
// goes out is the same as with the status asked.
struct KnownCase {
  const char* name;
  std::string line;
  RadioFunction known;
  std::string answer;
  Sent sent;
};

class KnownFunction : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownFunction, SetsWithoutAskingTheStatus) {
  FakeRadioAccess radio = ts440();
  radio.known = GetParam().known;
  EXPECT_EQ(answer_line(GetParam().line, radio), GetParam().answer);
  EXPECT_EQ(radio.asked, Sent{});
  EXPECT_EQ(radio.sent, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownFunction,
    ::testing::Values(
        KnownCase{"FrequencyOnB", "F 7074000", RadioFunction::vfo_b, rprt0, {"FB00007074000;"}},
        KnownCase{"FrequencyInMemory", "F 7074000", RadioFunction::memory, not_available, {}},
        KnownCase{"SplitFrequencyOnA", "I 7076000", RadioFunction::vfo_a, rprt0,
                  {"FB00007076000;"}},
        KnownCase{"SplitFrequencyAndModeOnB", "K 14074000 RTTY 0", RadioFunction::vfo_b, rprt0,
                  {"FN0;", "MD6;", "FN1;", "FA00014074000;"}},
        KnownCase{"SplitModeInMemory", "X USB 0", RadioFunction::memory, not_available, {}}),
    tq27::testing::CaseName());

// WSJT-X's set_split_freq_mode through Hamlib's NET rigctl: two lines in one read.
TEST(SplitMode, WsjtxsTwoLinesSetTheTransmitVfo) {
  std::string received = "I 7050000.000000\nX USB 0\n";
  FakeRadioAccess radio = ts440();
  std::string answers;
  while (const auto line = take_request_line(received)) answers += answer_line(*line, radio);
  EXPECT_EQ(answers, rprt0 + rprt0);
  EXPECT_EQ(radio.sent, (Sent{"FB00007050000;", "FN1;", "MD2;", "FN0;"}));
}

// A radio that answers the status once, then falls silent: the operator's VFO comes back.
TEST(SplitMode, SilentOnTheTransmitVfoGoesBack) {
  struct OnceRadio : FakeRadioAccess {
    int answers = 1;
    std::string status_answer() override {
      if (answers-- <= 0) throw RadioNotAnswering();
      return FakeRadioAccess::status_answer();
    }
  } radio;
  EXPECT_EQ(answer_line("x", radio), "RPRT -5\n");
  EXPECT_EQ(radio.sent, (Sent{"FN1;", "FN0;"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Asks,
    ::testing::Values(
        AskedCase{"Frequency", "f", ts440(), {"IF;"}},
        AskedCase{"FrequencyWhileTransmittingSplit", "f",
                  ts440({.transmitting = '1', .split = '1'}), {"IF;", "FA;"}},
        AskedCase{"SetFrequency", "F 7074000", ts440(), {"IF;"}},
        AskedCase{"SetMode", "M USB 0", ts440(), {}},
        AskedCase{"SetVfo", "V VFOB", ts440(), {}},
        AskedCase{"SetSplit", "S 1 VFOB", ts440(), {}},
        AskedCase{"SetPtt", "T 1", ts440(), {}},
        AskedCase{"SplitFrequency", "i", ts440(), {"IF;", "FB;"}},
        AskedCase{"SetSplitFrequency", "I 7076000", on_vfo_b(), {"IF;"}},
        AskedCase{"Rit", "j", ts440(), {"IF;"}},
        AskedCase{"VfoInfo", "\\get_vfo_info VFOB", ts440(), {"IF;", "FB;"}},
        AskedCase{"R5000Ptt", "t", r5000(), {}}),
    asked_name);

}  // namespace
}  // namespace tq27::rigctl
