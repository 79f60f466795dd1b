// The key decoder: terminal bytes in, key texts out, with time passed in.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/keys.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<std::string>;

// The clock's epoch. Any fixed moment would do, since the decoder is handed every time as an
// argument and the tests depend only on differences; none of them sleeps or reads the real clock.
const KeyDecoder::Clock::time_point t0{};

// Builds the expected text of an extended key from its scan code, for example 63 for F5 or 133 for
// F11. The code is narrowed to a single byte.
std::string ext(int scan_code) { return extended_key(static_cast<unsigned char>(scan_code)); }

// Every byte at one moment, then whatever the escape delay completes.
Keys decode(const std::string& bytes) {
  // The delay is given here rather than taken from default_escape_delay, so an ESCDELAY in the
  // user's environment cannot change the results.
  KeyDecoder decoder(100ms);
  Keys keys = decoder.feed(bytes, t0);
  // One second is far beyond the 100 ms delay, so whatever is still pending gets settled: a lone
  // Esc comes out as a key, while an unfinished sequence such as "\x1b[12" yields nothing.
  for (auto& key : decoder.expire(t0 + 1s)) keys.push_back(key);
  return keys;
}

// The keys must match exactly, in order and number. Cases with a NUL build bytes with an explicit
// length, because a std::string made from a plain literal would end at the NUL.
struct KeyCase {
  const char* name;
  std::string bytes;
  Keys keys;
  friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

// Both tests below run for every row of each table, so a new row is checked in one piece and split
// at every byte without further code.
class KeyTable : public ::testing::TestWithParam<KeyCase> {};

// Covers bytes that arrive together, as when a terminal sends a whole sequence in one read.
TEST_P(KeyTable, Decodes) { EXPECT_EQ(decode(GetParam().bytes), GetParam().keys); }

// The same bytes one at a time, each 10 ms after the last: a split sequence decodes the same.
TEST_P(KeyTable, DecodesTheSameByteByByte) {
  // The 10 ms steps stay below the 100 ms delay, so no sequence expires between its bytes. The
  // over-long cases take more than two seconds in total and still decode the same, because the
  // delay runs from the latest byte and not from the first.
  KeyDecoder decoder(100ms);
  Keys keys;
  auto now = t0;
  for (char c : GetParam().bytes) {
    for (auto& key : decoder.feed(std::string(1, c), now)) keys.push_back(key);
    now += 10ms;
  }
  // Only here may time complete a key, as for the final Esc of a case.
  for (auto& key : decoder.expire(now + 1s)) keys.push_back(key);
  EXPECT_EQ(keys, GetParam().keys);
}

// A line feed is an Enter of its own unless it directly follows a carriage return. Since the
// byte-by-byte test feeds "\r\n" in two calls, the decoder has to remember the carriage return
// from one feed to the next. Bytes from 0x80 up produce no key.
INSTANTIATE_TEST_SUITE_P(
    Plain, KeyTable,
    ::testing::Values(KeyCase{"Letters", "aZ5 ", {"a", "Z", "5", " "}},
                      KeyCase{"EnterIsCarriageReturn", "\r", {"\r"}},
                      KeyCase{"ALoneLineFeedIsEnter", "\n", {"\r"}},
                      KeyCase{"CarriageReturnLineFeedIsOneEnter", "\r\n", {"\r"}},
                      KeyCase{"TwoLineFeedsAreTwoEnters", "\n\n", {"\r", "\r"}},
                      KeyCase{"DeleteIsBackspace", "\x7f", {"\x08"}},
                      KeyCase{"CtrlHIsBackspace", "\x08", {"\x08"}},
                      KeyCase{"CtrlCIsByte3", "\x03", {"\x03"}},
                      KeyCase{"OtherControlBytesStay", "\t\x1a", {"\t", "\x1a"}},
                      // NUL is Ctrl+Space (Ctrl+@), a key of its own: never joined with the
                      // byte after it, which stays the plain key it is.
                      KeyCase{"NulIsCtrlSpace", std::string("\0", 1), {keys::ctrl_space}},
                      KeyCase{"NulThenMinusIsNotAltX", std::string("\0-", 2),
                              {keys::ctrl_space, "-"}},
                      KeyCase{"NulThenAmpersandIsNotAltL", std::string("\0&", 2),
                              {keys::ctrl_space, "&"}},
                      KeyCase{"NulThenSemicolonIsNotF1", std::string("a\0;", 3),
                              {"a", keys::ctrl_space, ";"}},
                      KeyCase{"TwoNulsAreTwoKeys", std::string("\0\0", 2),
                              {keys::ctrl_space, keys::ctrl_space}},
                      KeyCase{"NulThenEscSequenceIsBothKeys", std::string("\0\x1bOR", 4),
                              {keys::ctrl_space, keys::f3}},
                      KeyCase{"NulThenHighByteIsCtrlSpaceAlone", std::string("\0\x85", 2),
                              {keys::ctrl_space}},
                      KeyCase{"Utf8TextIsIgnored", "a\xc3\xa9\xe2\x94\x80z", {"a", "z"}}),
    tq27::testing::CaseName());

// Alt arrives as Esc before the character. "\x1bO" is ambiguous, as it also begins F1 to F4
// ("\x1bOP"), so it becomes Alt+O only when the delay runs out or another Esc follows. An Alt
// combination without a key is swallowed with its character: "\x1b" "5a" gives just a.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, KeyTable,
    ::testing::Values(KeyCase{"AltD", "\x1b" "d", {keys::alt_d}},
                      KeyCase{"AltM", "\x1bm", {keys::alt_m}},
                      KeyCase{"AltL", "\x1bl", {keys::alt_l}},
                      KeyCase{"AltX", "\x1bx", {keys::alt_x}},
                      KeyCase{"AltS", "\x1bs", {keys::alt_s}},
                      KeyCase{"AltShiftXIsAltX", "\x1bX", {keys::alt_x}},
                      KeyCase{"AltQ", "\x1bq", {ext(16)}},
                      KeyCase{"AltP", "\x1bp", {ext(25)}},
                      KeyCase{"AltA", "\x1b" "a", {ext(30)}},
                      KeyCase{"AltK", "\x1bk", {ext(37)}},
                      KeyCase{"AltZ", "\x1bz", {ext(44)}},
                      KeyCase{"AltN", "\x1bn", {ext(49)}},
                      KeyCase{"Alt1To4AreF1ToF4", "\x1b" "1\x1b" "2\x1b" "3\x1b" "4",
                              {keys::f1, keys::f2, keys::f3, keys::f4}},
                      KeyCase{"Alt5IsNoKey", "\x1b" "5a", {"a"}},
                      KeyCase{"AltPunctuationIsNoKey", "\x1b.a", {"a"}},
                      KeyCase{"AltWithAUtf8CharacterIsNoKey", "\x1b\xc3\xa9x", {"x"}},
                      KeyCase{"AltShiftOAloneIsAltO", "\x1bO", {ext(24)}},
                      KeyCase{"AltShiftOThenEscIsAltOThenEsc", "\x1bO\x1b", {ext(24), "\x1b"}},
                      KeyCase{"ALoneEscIsEsc", "\x1b", {"\x1b"}},
                      KeyCase{"TwoEscsAreTwoKeys", "\x1b\x1b", {"\x1b", "\x1b"}},
                      KeyCase{"EscThenAnArrowIsEscThenTheArrow", "\x1b\x1b[A", {"\x1b", keys::up}}),
    tq27::testing::CaseName());

// Different terminals send different bytes for one key, and all must give the same text: Home
// comes as "\x1b[H", "\x1bOH", "\x1b[1~" or "\x1b[7~" and is always scan code 71. Modifiers are
// dropped, so "\x1b[1;5A" is plain Up.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyTable,
    ::testing::Values(
        KeyCase{"XtermF1ToF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {keys::f1, keys::f2, keys::f3, keys::f4}},
        KeyCase{"CursorKeysNormal", "\x1b[A\x1b[B\x1b[C\x1b[D", {keys::up, keys::down, ext(77), ext(75)}},
        KeyCase{"CursorKeysApplication", "\x1bOA\x1bOB", {keys::up, keys::down}},
        KeyCase{"ModifiedArrows", "\x1b[1;5A\x1b[1;2B", {keys::up, keys::down}},
        KeyCase{"ModifiedF1", "\x1b[1;2P\x1b[1;5S", {keys::f1, keys::f4}},
        KeyCase{"HomeEnd", "\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
        KeyCase{"TildeKeys", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
                {ext(71), ext(82), ext(83), ext(79), ext(73), ext(81)}},
        KeyCase{"RxvtHomeEnd", "\x1b[7~\x1b[8~", {ext(71), ext(79)}},
        KeyCase{"F5ToF12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
                {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68), ext(133), ext(134)}},
        KeyCase{"ModifiedF5", "\x1b[15;5~", {ext(63)}},
        KeyCase{"RxvtF1ToF4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {keys::f1, keys::f2, keys::f3, keys::f4}},
        KeyCase{"RxvtShiftAndCtrlForms", "\x1b[13$\x1b[13^\x1b[13@", {keys::f3, keys::f3, keys::f3}},
        KeyCase{"LinuxConsoleF1ToF5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
                {keys::f1, keys::f2, keys::f3, keys::f4, ext(63)}},
        KeyCase{"KeypadEnterAndDigits", "\x1bOM\x1bOp\x1bOy\x1bOk", {"\r", "0", "9", "+"}},
        KeyCase{"KeysBetweenLetters", "a\x1bOPb\x1b[Ac", {"a", keys::f1, "b", keys::up, "c"}}),
    tq27::testing::CaseName());

// What no key of ours is: swallowed whole, nothing of it comes out as letters.
INSTANTIATE_TEST_SUITE_P(
    Unknown, KeyTable,
    ::testing::Values(KeyCase{"UnknownTildeNumber", "\x1b[99~x", {"x"}},
                      KeyCase{"HugeTildeNumber", "\x1b[99999999999999~x", {"x"}},
                      KeyCase{"UnknownFinalLetter", "\x1b[5Zx", {"x"}},
                      KeyCase{"FocusReport", "\x1b[I\x1b[Ox", {"x"}},
                      KeyCase{"PrivateAnswer", "\x1b[?1;2cx", {"x"}},
                      KeyCase{"MouseSgrReport", "\x1b[<0;12;5Mx", {"x"}},
                      KeyCase{"WithIntermediates", "\x1b[1 qx", {"x"}},
                      KeyCase{"UnknownSs3", "\x1bOzx", {"x"}},
                      KeyCase{"UnknownLinuxConsole", "\x1b[[Zx", {"x"}},
                      KeyCase{"CutShortByEsc", "\x1b[12\x1bOP", {keys::f1}},
                      KeyCase{"CutShortByAControlByte", "\x1b[12\rx", {"\r", "x"}},
                      KeyCase{"LeftUnfinished", "\x1b[12", {}},
                      KeyCase{"OverLong", "\x1b[" + std::string(200, '1') + "Ax", {"x"}},
                      KeyCase{"OverLongCutShort", "\x1b[" + std::string(200, ';') + "\rx", {"\r", "x"}}),
    tq27::testing::CaseName());

// The limit is inclusive: 99 ms after the Esc nothing comes out, at 100 ms the key does. In
// between, pending_for counts down, 100 - 40 = 60, and once the key is out there is no deadline
// left.
TEST(KeyDecoderTiming, ALoneEscWaitsForTheDelay) {
  KeyDecoder decoder(100ms);
  EXPECT_EQ(decoder.feed("\x1b", t0), Keys{});
  EXPECT_EQ(decoder.pending_for(t0), 100ms);
  EXPECT_EQ(decoder.pending_for(t0 + 40ms), 60ms);
  EXPECT_EQ(decoder.expire(t0 + 99ms), Keys{});
  EXPECT_EQ(decoder.expire(t0 + 100ms), Keys{"\x1b"});
  EXPECT_EQ(decoder.pending_for(t0 + 100ms), std::nullopt);
}

// The last bytes complete F1, so nothing is left to wait for. No value differs from 0 ms, which
// says that something pending is already due.
TEST(KeyDecoderTiming, NothingPendingMeansNoTimeout) {
  KeyDecoder decoder(100ms);
  EXPECT_EQ(decoder.pending_for(t0), std::nullopt);
  decoder.feed("ab\x1bOP", t0);
  EXPECT_EQ(decoder.pending_for(t0), std::nullopt);
}

// At 99.5 ms half a millisecond remains. Rounded down it would be 0, and a caller would wake
// before expire has anything to give. Past the deadline the answer stays at 0 instead of turning
// into -50.
TEST(KeyDecoderTiming, PendingTimeRoundsUpSoTheWaitEndsAfterTheDelay) {
  KeyDecoder decoder(100ms);
  decoder.feed("\x1b", t0);
  EXPECT_EQ(decoder.pending_for(t0 + 99500us), 1ms);
  EXPECT_EQ(decoder.pending_for(t0 + 150ms), 0ms);
}

// The "[" at 60 ms moves the deadline from 100 to 160, so the expire at 130 finds nothing due. The
// next gaps are 90 and 50 ms, and the bytes add up to "\x1b[15~", which is F5.
TEST(KeyDecoderTiming, ASequenceSplitWithinTheDelayIsOneKey) {
  KeyDecoder decoder(100ms);
  EXPECT_EQ(decoder.feed("\x1b", t0), Keys{});
  EXPECT_EQ(decoder.feed("[", t0 + 60ms), Keys{});
  // The delay counts from the last byte that came.
  EXPECT_EQ(decoder.expire(t0 + 130ms), Keys{});
  EXPECT_EQ(decoder.feed("1", t0 + 150ms), Keys{});
  EXPECT_EQ(decoder.feed("5~", t0 + 200ms), Keys{ext(63)});
}

// No expire is called between the two feeds: feed itself must first settle what is overdue by the
// time it is given. A caller that wakes late therefore still gets the keys in the right order.
TEST(KeyDecoderTiming, AnEscOlderThanTheDelayIsAKeyBeforeTheNextBytes) {
  KeyDecoder decoder(100ms);
  decoder.feed("\x1b", t0);
  // Alt+X would have been Esc x within the delay; later it is Esc, then x.
  EXPECT_EQ(decoder.feed("x", t0 + 150ms), (Keys{"\x1b", "x"}));
}

// Unlike a lone Esc, a started sequence leaves no key when its time is up. The A comes after the
// drop and is a plain letter; within the delay it would have ended the sequence.
TEST(KeyDecoderTiming, AnUnfinishedSequenceIsDroppedByTime) {
  KeyDecoder decoder(100ms);
  decoder.feed("\x1b[1;", t0);
  EXPECT_EQ(decoder.expire(t0 + 100ms), Keys{});
  EXPECT_EQ(decoder.feed("A", t0 + 200ms), Keys{"A"});
}

// Swallowing a long sequence must keep a deadline as well. Without one, the decoder would go on
// waiting for a final byte and take the user's next letter, here the A, for it.
TEST(KeyDecoderTiming, AnOverLongSequenceIsDroppedByTimeToo) {
  KeyDecoder decoder(100ms);
  decoder.feed("\x1b[" + std::string(100, '1'), t0);
  EXPECT_TRUE(decoder.pending_for(t0).has_value());
  EXPECT_EQ(decoder.expire(t0 + 100ms), Keys{});
  EXPECT_EQ(decoder.feed("A", t0 + 200ms), Keys{"A"});
}

// Without the reset the "~" would complete "\x1b[1~", the Home key. Afterwards neither bytes nor a
// deadline remain.
TEST(KeyDecoderTiming, ResetForgetsAHalfSequence) {
  KeyDecoder decoder(100ms);
  decoder.feed("\x1b[1", t0);
  decoder.reset();
  EXPECT_EQ(decoder.pending_for(t0), std::nullopt);
  EXPECT_EQ(decoder.feed("~", t0), Keys{"~"});
}

// With no delay the Esc is due at the very moment it was fed, so expire at the same t0 already
// returns it.
TEST(KeyDecoderTiming, ZeroDelayMakesEveryEscAKeyAtOnce) {
  KeyDecoder decoder(0ms);
  decoder.feed("\x1b", t0);
  EXPECT_EQ(decoder.expire(t0), Keys{"\x1b"});
}

// The environment belongs to the whole process, so the variable is removed after the test, even
// when an expectation fails; otherwise the last value set would still be there for later tests.
class EscDelayEnvironment : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("ESCDELAY"); }
};

// Zero is a valid delay. An empty value, text, a number with something behind it, a negative
// number and one that is far too large all fall back to 100 ms.
TEST_F(EscDelayEnvironment, TakesTheUsersValueInMilliseconds) {
  struct {
    const char* value;
    std::chrono::milliseconds delay;
  } const cases[] = {
      {nullptr, 100ms}, {"", 100ms},   {"25", 25ms},  {"0", 0ms},
      {"abc", 100ms},   {"20x", 100ms}, {"-5", 100ms}, {"99999999", 100ms},
  };
  // The variable changes on each pass, so default_escape_delay has to read the environment at
  // every call and may not keep its first answer.
  for (const auto& c : cases) {
    if (c.value == nullptr) {
      // An unset variable is a case apart from an empty one, and setenv cannot express it, since
      // it needs a string.
      unsetenv("ESCDELAY");
    } else {
      setenv("ESCDELAY", c.value, 1);
    }
    // The message replaces a null value with "(unset)", because a null char pointer must not be
    // streamed.
    EXPECT_EQ(KeyDecoder::default_escape_delay(), c.delay) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace tq27
