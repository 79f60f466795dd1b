/*
 * Checks what respond() makes of an XML-RPC call in an HTTP request: the exact bytes it answers,
 * the commands it sends to the radio and, in some tests, what it asks the radio first. Each test
 * builds a request with hamlib_post() or post(), hands it over with a FakeRadioAccess prepared for
 * one radio state, then compares the answer with flrig_value() or flrig_fault() and looks at the
 * fake's `sent` and `asked`. respond() changes the fake, so a test uses a copy or a new one
 * wherever an earlier call could disturb the result. The tests at the end cover timed_out() and
 * without_instructions(), which need no radio.
 */
#include "flrig/flrig_session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/fake_radio_access.h"

namespace tq27::flrig {
namespace {

using Sent = std::vector<std::string>;
using Failure = FakeRadioAccess::Failure;

// Content-length is counted from `xml`, so even a body cut short is a complete HTTP request.
// Whatever respond() objects to in such a request is then the XML and not the framing.
std::string post(const std::string& xml) {
  return "POST /RPC2 HTTP/1.1\r\nUser-Agent: XMLRPC++ 0.8\r\nHost: 127.0.0.1:12345\r\n"
         "Content-type: text/xml\r\nContent-length: " +
         std::to_string(xml.size()) + "\r\n\r\n" + xml;
}

// A call as Hamlib's FLRig backend sends it, processing instruction and all.
std::string hamlib_post(const std::string& method, const std::string& params = "") {
  // XML wants white space after an instruction's target, and here "clientid" is followed by "=" at
  // once. A strict XML parser refuses the document as it stands; the Instructions tests below show
  // how such a line is taken out.
  std::string xml = "<?xml version=\"1.0\"?>\r\n<?clientid=\"hamlib(4532)\"?>\r\n";
  // `method` and `params` go in as they are, with no escaping, so a caller may pass markup:
  // "<i4>1</i4>" becomes a typed value, while a bare "B" becomes an untyped one, which XML-RPC
  // reads as a string.
  xml += "<methodCall><methodName>" + method + "</methodName>\r\n";
  // Without `params` the whole <params> element is left out, not sent empty. The cases whose fault
  // is "the call carries no value" depend on that.
  if (!params.empty()) xml += "<params><param><value>" + params + "</value></param></params>";
  xml += "</methodCall>\r\n";
  return post(xml);
}

// flrig 1.4.7's answers, as captured from it on a tq27-sim (scripts/flrig-reference; the
// whole capture is tests/flrig/reference/).
std::string flrig_value(const std::string& value) {
  // `value` must bring its own <value> tags. The frame around it is 95 bytes, so
  // "<value>1.4.7</value>", 20 bytes long, gives the Content-length of 115 that the byte-for-byte
  // test spells out.
  const std::string xml = "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t" +
                          value + "\r\n</param></params></methodResponse>\r\n";
  // The length counts the XML alone, including the line break after </methodResponse>; dropping
  // that break would change both the body and this number.
  return "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\nContent-length: " +
         std::to_string(xml.size()) + "\r\n\r\n" + xml;
}
// `text` is set in unescaped, so a message with quotation marks, such as the one that ends in not
// "PKTUSB", is expected with plain marks and not with &quot; in their place.
std::string flrig_fault(const std::string& text) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\r\n<methodResponse><fault>\r\n\t<value><struct><member><name>"
      "faultCode</name><value><i4>-1</i4></value></member><member><name>faultString</name>"
      "<value>" + text + "</value></member></struct></value>\r\n</fault></methodResponse>\r\n";
  // A fault travels under status 200 like any answer, because XML-RPC reports a failed call in the
  // body. An HTTP error status here would keep a client from reading the faultString.
  return "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\nContent-length: " +
         std::to_string(xml.size()) + "\r\n\r\n" + xml;
}

// With no fields given, the cases below expect a radio receiving on VFO A at 14250000 Hz in USB
// with split off. A changed default in StatusFields would therefore break many expected answers at
// once. Only the status answer is built from `fields`; the model and the two VFO frequencies stay
// as the fake has them.
FakeRadioAccess ts440(const StatusFields& fields = {}) {
  FakeRadioAccess radio;
  radio.status = if_answer(fields);
  return radio;
}
// Only the model differs from ts440(), so a case that passes there and is refused here was refused
// for the model and not for the radio's state.
FakeRadioAccess r5000() {
  FakeRadioAccess radio = ts440();
  radio.model = RadioModelKind::r5000;
  return radio;
}
// The status answer carries the frequency in use, so `hz` is set to the fake's VFO B value, the
// 7050000 that get_vfoB expects, to keep the two consistent. Function '1' stands for VFO B.
FakeRadioAccess on_vfo_b() { return ts440({.hz = 7'050'000, .function = '1'}); }
// Function '2' is memory operation and mode '3' is CW. 7030000 Hz differs from both VFO
// frequencies, so get_vfo_in_memory passes only if the answer comes from the channel.
FakeRadioAccess in_memory() { return ts440({.hz = 7'030'000, .mode = '3', .function = '2'}); }
// The radio on `radio`'s VFO, with the other VFO's mode known (last seen or set there).
FakeRadioAccess knowing_modes(FakeRadioAccess radio, std::optional<char> a, std::optional<char> b) {
  // std::nullopt means that no mode was ever seen or set on that VFO, which turns a question for
  // it into a fault while the other VFO is in use. `radio` is the function's own copy, so the
  // caller's fake stays as it was.
  radio.known_mode_a = a;
  radio.known_mode_b = b;
  return radio;
}

// The answers are written out here instead of being built with flrig_value() and flrig_fault(),
// since the other tests trust those helpers: a slip made both there and in respond() would go
// unseen without this anchor.
TEST(FlrigAnswer, ByteForByteAsFlrigSendsThem) {
  // Whole answers captured from flrig 1.4.7, Content-length included.
  FakeRadioAccess radio = ts440();
  // One radio serves the three calls, which is harmless because none of them sets anything.
  EXPECT_EQ(respond(hamlib_post("main.get_version"), radio).bytes,
            "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\n"
            "Content-length: 115\r\n\r\n<?xml version=\"1.0\"?>\r\n<methodResponse><params>"
            "<param>\r\n\t<value>1.4.7</value>\r\n</param></params></methodResponse>\r\n");
  // The number goes out in an untyped <value>, not as <i4>. Eight digits against the five
  // characters of "1.4.7" make this answer three bytes longer, 118 instead of 115.
  EXPECT_EQ(respond(hamlib_post("rig.get_vfo"), radio).bytes,
            "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\n"
            "Content-length: 118\r\n\r\n<?xml version=\"1.0\"?>\r\n<methodResponse><params>"
            "<param>\r\n\t<value>14250000</value>\r\n</param></params></methodResponse>\r\n");
  // The fault's frame is 231 bytes and the text "rig.no_such_method: unknown method name" is 39,
  // which makes the 270. The text starts with the method's name as the client sent it.
  EXPECT_EQ(respond(hamlib_post("rig.no_such_method"), radio).bytes,
            "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\n"
            "Content-length: 270\r\n\r\n<?xml version=\"1.0\"?>\r\n<methodResponse><fault>\r\n\t"
            "<value><struct><member><name>faultCode</name><value><i4>-1</i4></value></member>"
            "<member><name>faultString</name><value>rig.no_such_method: unknown method name"
            "</value></member></struct></value>\r\n</fault></methodResponse>\r\n");
}

// One call on one radio state, with everything it must cause. The three tables below share this
// type and the one test body, so a new call usually needs a new row and no new code.
struct CallCase {
  // Becomes part of the test's name. gtest takes letters, digits and underscores there and wants
  // each name once within a table.
  const char* name;
  // The whole HTTP request, headers included, as respond() takes it.
  std::string request;
  // The state before the call. It is never changed itself; the test works on a copy.
  FakeRadioAccess radio;
  // The whole HTTP answer, compared byte for byte, so the value's type counts too: a 0 as <i4> and
  // a bare 0 are different answers.
  std::string answer;
  // The commands in the order they must go out; an empty list demands that nothing is sent.
  // Frequencies are padded to eleven digits, so 14070000 Hz for VFO A is "FA00014070000;". Order
  // matters most when VFO B's mode is set from VFO A: in "FN1;", "MD2;", "FN0;" a mode command
  // moved to the end would change VFO A instead.
  Sent sent;
};

// Runs over three tables, split by where the expected answer comes from: flrig itself, this
// radio's own needs, or a refusal. Among the refusals, 99999 and 30000001 Hz lie just one hertz
// outside the 100 kHz to 30 MHz range, so they catch a limit that is off by one.
class Call : public ::testing::TestWithParam<CallCase> {};

// A refused call is held to the same checks as one that succeeds: its fault is an ordinary answer
// and its list of commands is empty.
TEST_P(Call, AnswersAndSendsAsExpected) {
  const CallCase& c = GetParam();
  // gtest hands the parameter out as const, while respond() needs a radio it can send through and
  // the fake writes each command into `sent`.
  FakeRadioAccess radio = c.radio;
  const Answer answer = respond(c.request, radio);
  EXPECT_EQ(answer.bytes, c.answer);
  // No request in the tables carries "Connection: close", so the connection has to stay open,
  // after a fault as well.
  EXPECT_FALSE(answer.close_client);
  // Only the commands are compared. What was read on the way, in `asked`, is left open here; the
  // tests for the known VFO and for transmitting split look at it.
  EXPECT_EQ(radio.sent, c.sent);
}

// What most set calls answer: a value with nothing in it. set_frequency and the calls that set one
// VFO's mode answer `one` instead, and a client may tell the two apart.
const std::string empty = "<value></value>";
// Serves both as "done" from some set calls and as "on" from get_ptt and get_split.
const std::string one = "<value><i4>1</i4></value>";
// Typed as <i4>. get_smeter and get_pwrmeter give their 0 untyped, so their cases write it out and
// cannot use this.
const std::string zero = "<value><i4>0</i4></value>";

// The answers flrig gave on the same radio state, where it gave one.
INSTANTIATE_TEST_SUITE_P(
    AsFlrig, Call,
    ::testing::Values(
        CallCase{"get_xcvr", hamlib_post("rig.get_xcvr"), ts440(),
                 flrig_value("<value>TS-440</value>"), {}},
        CallCase{"get_vfoA", hamlib_post("rig.get_vfoA"), ts440(),
                 flrig_value("<value>14250000</value>"), {}},
        CallCase{"get_vfoB", hamlib_post("rig.get_vfoB"), ts440(),
                 flrig_value("<value>7050000</value>"), {}},
        CallCase{"get_AB", hamlib_post("rig.get_AB"), ts440(), flrig_value("<value>A</value>"), {}},
        CallCase{"get_modes", hamlib_post("rig.get_modes"), ts440(),
                 flrig_value("<value><array><data><value>LSB</value><value>USB</value><value>CW"
                             "</value><value>FM</value><value>AM</value><value>FSK</value>"
                             "</data></array></value>"),
                 {}},
        CallCase{"get_bw", hamlib_post("rig.get_bw"), ts440(),
                 flrig_value("<value><array><data><value>NONE</value><value></value></data>"
                             "</array></value>"),
                 {}},
        CallCase{"get_bws", hamlib_post("rig.get_bws"), ts440(),
                 flrig_value("<value><array><data><value><array><data><value>Bandwidth</value>"
                             "<value>NONE</value></data></array></value></data></array></value>"),
                 {}},
        CallCase{"get_ptt", hamlib_post("rig.get_ptt"), ts440(), flrig_value(zero), {}},
        CallCase{"get_split", hamlib_post("rig.get_split"), ts440(), flrig_value(zero), {}},
        CallCase{"get_smeter", hamlib_post("rig.get_smeter"), ts440(),
                 flrig_value("<value>0</value>"), {}},
        CallCase{"get_pwrmeter", hamlib_post("rig.get_pwrmeter"), ts440(),
                 flrig_value("<value>0</value>"), {}},
        CallCase{"get_pwrmeter_scale", hamlib_post("rig.get_pwrmeter_scale"), ts440(),
                 flrig_value(zero), {}},
        CallCase{"get_notch", hamlib_post("rig.get_notch"), ts440(), flrig_value(zero), {}},
        // The levels the radio has no command for, as flrig reads them for it.
        CallCase{"get_power", hamlib_post("rig.get_power"), ts440(), flrig_value(zero), {}},
        CallCase{"get_volume", hamlib_post("rig.get_volume"), ts440(),
                 flrig_value("<value><i4>20</i4></value>"), {}},
        CallCase{"get_rfgain", hamlib_post("rig.get_rfgain"), ts440(),
                 flrig_value("<value><i4>250</i4></value>"), {}},
        CallCase{"get_micgain", hamlib_post("rig.get_micgain"), ts440(),
                 flrig_value("<value><i4>10</i4></value>"), {}},
        CallCase{"set_power", hamlib_post("rig.set_power", "<i4>50</i4>"), ts440(),
                 flrig_value(empty), {}},
        CallCase{"set_vfoA", hamlib_post("rig.set_vfoA", "<double>14070000</double>"), ts440(),
                 flrig_value(empty), {"FA00014070000;"}},
        CallCase{"set_vfoB", hamlib_post("rig.set_vfoB", "<double>7040000</double>"), ts440(),
                 flrig_value(empty), {"FB00007040000;"}},
        CallCase{"set_vfoA_fast", hamlib_post("rig.set_vfoA_fast", "<double>14076000</double>"),
                 ts440(), flrig_value(empty), {"FA00014076000;"}},
        CallCase{"set_vfo", hamlib_post("rig.set_vfo", "<double>14074000</double>"), ts440(),
                 flrig_value(empty), {"FA00014074000;"}},
        CallCase{"set_frequency", hamlib_post("rig.set_frequency", "<double>14075000</double>"),
                 ts440(), flrig_value(one), {"FA00014075000;"}},
        CallCase{"set_AB", hamlib_post("rig.set_AB", "B"), ts440(), flrig_value(empty),
                 {"FN1;"}},
        CallCase{"set_AB_typed", hamlib_post("rig.set_AB", "<string>A</string>"), on_vfo_b(),
                 flrig_value(empty), {"FN0;"}},
        CallCase{"set_split", hamlib_post("rig.set_split", "<i4>1</i4>"), ts440(),
                 flrig_value(empty), {"SP1;"}},
        CallCase{"set_modeB", hamlib_post("rig.set_modeB", "LSB"), on_vfo_b(), flrig_value(one),
                 {"MD1;"}},
        CallCase{"unknown_method", hamlib_post("rig.set_bwA"), ts440(),
                 flrig_fault("rig.set_bwA: unknown method name"), {}}),
    testing::CaseName());

// Where flrig answers wrongly for this radio (it reads the mode from another position of the
// status answer and falls over) or has no answer to compare with.
INSTANTIATE_TEST_SUITE_P(
    ForThisRadio, Call,
    ::testing::Values(
        CallCase{"get_mode_usb", hamlib_post("rig.get_mode"), ts440(),
                 flrig_value("<value>USB</value>"), {}},
        CallCase{"get_mode_fsk", hamlib_post("rig.get_mode"), ts440({.mode = '6'}),
                 flrig_value("<value>FSK</value>"), {}},
        // fldigi shows the mode only once it has the sideband.
        CallCase{"get_sideband_lsb", hamlib_post("rig.get_sideband"), ts440({.mode = '1'}),
                 flrig_value("<value>L</value>"), {}},
        CallCase{"get_sideband_usb", hamlib_post("rig.get_sideband"), ts440(),
                 flrig_value("<value>U</value>"), {}},
        CallCase{"get_sideband_cw", hamlib_post("rig.get_sideband"), ts440({.mode = '3'}),
                 flrig_value("<value>U</value>"), {}},
        CallCase{"get_modeA_on_A", hamlib_post("rig.get_modeA"), ts440({.mode = '3'}),
                 flrig_value("<value>CW</value>"), {}},
        CallCase{"get_modeB_on_B", hamlib_post("rig.get_modeB"), ts440({.mode = '1', .function = '1'}),
                 flrig_value("<value>LSB</value>"), {}},
        CallCase{"set_mode", hamlib_post("rig.set_mode", "AM"), ts440(), flrig_value(empty),
                 {"MD5;"}},
        CallCase{"set_modeA_on_A", hamlib_post("rig.set_modeA", "FM"), ts440(), flrig_value(one),
                 {"MD4;"}},
        // The other VFO's mode as rigctld's X sets it: over to that VFO and back.
        CallCase{"set_modeB_on_A", hamlib_post("rig.set_modeB", "USB"), ts440({.mode = '3'}),
                 flrig_value(one), {"FN1;", "MD2;", "FN0;"}},
        CallCase{"set_verify_modeB_on_A", hamlib_post("rig.set_verify_modeB", "LSB"), ts440(),
                 flrig_value(one), {"FN1;", "MD1;", "FN0;"}},
        CallCase{"set_modeA_on_B", hamlib_post("rig.set_modeA", "CW"), on_vfo_b(),
                 flrig_value(one), {"FN0;", "MD3;", "FN1;"}},
        // The other VFO's mode is the one last seen or set there: nothing switches to read it.
        CallCase{"get_modeB_on_A", hamlib_post("rig.get_modeB"),
                 knowing_modes(ts440(), '2', '3'), flrig_value("<value>CW</value>"), {}},
        CallCase{"get_modeA_on_B", hamlib_post("rig.get_modeA"),
                 knowing_modes(on_vfo_b(), '1', '2'), flrig_value("<value>LSB</value>"), {}},
        CallCase{"get_modeB_in_memory", hamlib_post("rig.get_modeB"),
                 knowing_modes(in_memory(), std::nullopt, '5'), flrig_value("<value>AM</value>"),
                 {}},
        // In memory operation the mode set is the channel's.
        CallCase{"set_mode_in_memory", hamlib_post("rig.set_mode", "CW"), in_memory(),
                 flrig_value(empty), {"MD3;"}},
        // flrig sends "AG", "MG" and "RG" commands for these, which this radio does not have; a
        // gain given as <i4> is flrig's "type error" for the RF gain alone.
        CallCase{"set_volume", hamlib_post("rig.set_volume", "<i4>50</i4>"), ts440(),
                 flrig_value(empty), {}},
        CallCase{"set_rfgain", hamlib_post("rig.set_rfgain", "<i4>50</i4>"), ts440(),
                 flrig_value(empty), {}},
        CallCase{"set_micgain", hamlib_post("rig.set_micgain", "<double>50</double>"), ts440(),
                 flrig_value(empty), {}},
        CallCase{"set_ptt_on", hamlib_post("rig.set_ptt", "<i4>1</i4>"), ts440(),
                 flrig_value(empty), {"TX;"}},
        CallCase{"set_ptt_off", hamlib_post("rig.set_ptt", "<i4>0</i4>"), ts440(),
                 flrig_value(empty), {"RX;"}},
        CallCase{"get_ptt_transmitting", hamlib_post("rig.get_ptt"), ts440({.transmitting = '1'}),
                 flrig_value(one), {}},
        CallCase{"get_split_on", hamlib_post("rig.get_split"), ts440({.split = '1'}),
                 flrig_value(one), {}},
        CallCase{"get_AB_on_B", hamlib_post("rig.get_AB"), on_vfo_b(),
                 flrig_value("<value>B</value>"), {}},
        CallCase{"set_vfo_on_B", hamlib_post("rig.set_vfo", "<double>7074000</double>"),
                 on_vfo_b(), flrig_value(empty), {"FB00007074000;"}},
        CallCase{"set_vfo_rounds_to_hertz", hamlib_post("rig.set_vfo", "<double>7074000.6</double>"),
                 ts440(), flrig_value(empty), {"FA00007074001;"}},
        CallCase{"set_vfo_as_i4", hamlib_post("rig.set_vfo", "<i4>3573000</i4>"), ts440(),
                 flrig_value(empty), {"FA00003573000;"}},
        // flrig takes an <i8> for 0 Hz ("FA00000000000;").
        CallCase{"set_vfo_as_i8", hamlib_post("rig.set_vfo", "<i8>7074000</i8>"), ts440(),
                 flrig_value(empty), {"FA00007074000;"}},
        CallCase{"set_ptt_as_i8", hamlib_post("rig.set_ptt", "<i8>1</i8>"), ts440(),
                 flrig_value(empty), {"TX;"}},
        CallCase{"set_vfoB_in_memory", hamlib_post("rig.set_vfoB", "<double>7040000</double>"),
                 in_memory(), flrig_value(empty), {"FB00007040000;"}},
        CallCase{"get_vfo_in_memory", hamlib_post("rig.get_vfo"), in_memory(),
                 flrig_value("<value>7030000</value>"), {}},
        CallCase{"get_info", hamlib_post("rig.get_info"), ts440(),
                 flrig_value("<value>R:TS-440\nT:R\nFA:14250000\nM:USB</value>"), {}},
        CallCase{"r5000_xcvr", hamlib_post("rig.get_xcvr"), r5000(),
                 flrig_value("<value>R-5000</value>"), {}},
        CallCase{"r5000_ptt", hamlib_post("rig.get_ptt"), r5000(), flrig_value(zero), {}}),
    testing::CaseName());

// A call the radio cannot carry out: a fault saying why, and nothing sent.
INSTANTIATE_TEST_SUITE_P(
    Refused, Call,
    ::testing::Values(
        CallCase{"no_params", hamlib_post("rig.set_vfoA"), ts440(),
                 flrig_fault("rig.set_vfoA: the call carries no value"), {}},
        CallCase{"below_range", hamlib_post("rig.set_vfo", "<double>99999</double>"), ts440(),
                 flrig_fault("rig.set_vfo: the radio tunes 100 kHz to 30 MHz"), {}},
        CallCase{"above_range", hamlib_post("rig.set_vfoB", "<double>30000001</double>"), ts440(),
                 flrig_fault("rig.set_vfoB: the radio tunes 100 kHz to 30 MHz"), {}},
        CallCase{"frequency_as_text", hamlib_post("rig.set_vfoA", "7074000"), ts440(),
                 flrig_fault("rig.set_vfoA: type error: a number is needed"), {}},
        CallCase{"set_vfo_in_memory", hamlib_post("rig.set_vfo", "<double>7040000</double>"),
                 in_memory(),
                 flrig_fault("rig.set_vfo: in memory operation the radio tunes no channel from "
                             "the line"),
                 {}},
        CallCase{"mode_not_the_radios", hamlib_post("rig.set_mode", "PKTUSB"), ts440(),
                 flrig_fault("rig.set_mode: the radio's modes are LSB USB CW FM AM FSK, not "
                             "\"PKTUSB\""),
                 {}},
        // Nothing seen or set on VFO B yet. (No "unknown" in the text: Hamlib's FLRig backend
        // takes a fault with that word for a method flrig lacks.)
        CallCase{"mode_of_the_other_vfo_never_seen", hamlib_post("rig.get_modeB"),
                 knowing_modes(ts440(), '2', std::nullopt),
                 flrig_fault("rig.get_modeB: VFO B's mode has not been seen yet: the radio shows "
                             "the mode of the VFO in use only"),
                 {}},
        CallCase{"set_mode_of_a_vfo_in_memory", hamlib_post("rig.set_modeB", "USB"), in_memory(),
                 flrig_fault("rig.set_modeB: in memory operation the radio sets the channel's "
                             "mode only (rig.set_mode)"),
                 {}},
        CallCase{"mode_of_the_other_vfo_not_the_radios", hamlib_post("rig.set_modeB", "PKTUSB"),
                 ts440(),
                 flrig_fault("rig.set_modeB: the radio's modes are LSB USB CW FM AM FSK, not "
                             "\"PKTUSB\""),
                 {}},
        // A level set is read as any other, though nothing is sent for it (flrig takes one
        // without a value).
        CallCase{"level_as_text", hamlib_post("rig.set_volume", "50"), ts440(),
                 flrig_fault("rig.set_volume: type error: a number is needed"), {}},
        CallCase{"level_without_value", hamlib_post("rig.set_power"), ts440(),
                 flrig_fault("rig.set_power: the call carries no value"), {}},
        CallCase{"bad_vfo_name", hamlib_post("rig.set_AB", "C"), ts440(),
                 flrig_fault("rig.set_AB: the VFO is \"A\" or \"B\", not \"C\""), {}},
        // flrig's 20 from its own keyer would become fldigi's CW speed at every poll.
        CallCase{"no_cw_keyer", hamlib_post("rig.cwio_get_wpm"), ts440(),
                 flrig_fault("rig.cwio_get_wpm: tq27 has no CW keyer, and the radio none the "
                             "line sets"),
                 {}},
        CallCase{"r5000_transmits_not", hamlib_post("rig.set_ptt", "<i4>1</i4>"), r5000(),
                 flrig_fault("rig.set_ptt: the R-5000 is a receiver"), {}},
        CallCase{"r5000_splits_not", hamlib_post("rig.set_split", "<i4>1</i4>"), r5000(),
                 flrig_fault("rig.set_split: the R-5000 is a receiver"), {}},
        CallCase{"garbled_status", hamlib_post("rig.get_vfo"),
                 [] {
                   // A lambda called on the spot, because the case needs a status that is set by
                   // hand and not built by if_answer().
                   FakeRadioAccess radio;
                   // An answer does arrive, but two characters hold no frequency, mode or VFO. The
                   // call must end in a fault of its own, distinct from the one for a radio that
                   // stays silent.
                   radio.status = "?;";
                   return radio;
                 }(),
                 flrig_fault("rig.get_vfo: the radio's answer is not of its layout"), {}},
        CallCase{"silent_radio", hamlib_post("rig.get_vfoA"),
                 [] {
                   // The fake is left without a status, as every read is to fail anyway.
                   FakeRadioAccess radio;
                   // respond() turns this failure into a fault answer for the client, unlike
                   // Failure::needs_line, which leaves it as an exception.
                   radio.reads_fail = Failure::silent;
                   return radio;
                 }(),
                 flrig_fault("rig.get_vfoA: the radio does not answer"), {}}),
    testing::CaseName());

// The bodies are a set cut inside its parameters, one cut inside the closing tag of its name,
// plain text, nothing at all, a call without a method name, and a complete set with "junk" after
// it. The last one shows that the whole body is judged before anything is carried out: its 7e6 Hz
// would be a tunable frequency.
TEST(FlrigCall, XmlThatIsNoCallIsAFaultWithNothingSent) {
  // A set cut after <param> once reached the radio as 0 Hz from flrig.
  for (const std::string& xml :
       {std::string("<?xml version=\"1.0\"?>\r\n<methodCall><methodName>rig.set_vfo"
                    "</methodName>\r\n<params><param>"),
        std::string("<methodCall><methodName>rig.set_vfo</methodN"), std::string("14070000"),
        std::string(), std::string("<methodCall><params/></methodCall>"),
        std::string("<methodCall><methodName>rig.set_vfo</methodName><params><param><value>"
                    "<double>7e6</double></value></param></params></methodCall>junk")}) {
    // A new radio for each body, so that the two empty lists below speak for this body alone.
    FakeRadioAccess radio = ts440();
    // post() and not hamlib_post(), which would wrap the fragment in a proper call.
    const Answer answer = respond(post(xml), radio);
    // The HTTP request is sound in each case, so the complaint has to come as an XML-RPC fault and
    // not as an HTTP error.
    EXPECT_TRUE(answer.bytes.starts_with("HTTP/1.1 200 OK\r\n")) << xml;
    // Only the start of the text is fixed; what follows the colon may differ from body to body. No
    // method name stands in front, as it does in other faults, since a broken call may not have
    // one.
    EXPECT_NE(answer.bytes.find("<member><name>faultString</name><value>not an XML-RPC call: "),
              std::string::npos)
        << xml;
    // The main point of the test: half a call must not move the radio.
    EXPECT_TRUE(radio.sent.empty()) << xml;
    // Not even a question goes to the radio, so the XML has to be checked before the VFO in use is
    // looked up.
    EXPECT_TRUE(radio.asked.empty()) << xml;
  }
}

// Failure::needs_line has to come out of respond() as a NeedsLine exception. Were it turned into a
// fault like a silent radio, the client would be told of an error where the call only has to wait
// for the line.
TEST(FlrigCall, NeedsTheLineWithNothingSent) {
  // From the poll only: a set needs the line, and so does a read the poll has not made.
  FakeRadioAccess sets = ts440();
  // Reads still work on this radio, so the exception can only come from the sending.
  sets.sends_fail = Failure::needs_line;
  EXPECT_THROW(respond(hamlib_post("rig.set_vfoA", "<double>7074000</double>"), sets), NeedsLine);
  EXPECT_TRUE(sets.sent.empty());
  // The other way round: sending would work, but a read fails first.
  FakeRadioAccess reads = ts440();
  reads.reads_fail = Failure::needs_line;
  // rig.set_vfo names no VFO, so the one in use must be known before "FA" or "FB" can be chosen.
  // The exception has to come at that question, ahead of any command. rig.set_vfoA above names its
  // VFO, which makes it fit for the first half.
  EXPECT_THROW(respond(hamlib_post("rig.set_vfo", "<double>7074000</double>"), reads), NeedsLine);
  EXPECT_TRUE(reads.sent.empty());
}

// Each row is chosen so that going by the status would show. set_frequency would send
// "FA00007074000;" in place of "FB00007074000;", and set_modeA would send "MD1;" alone, without
// the change to VFO A and back.
TEST(FlrigCall, SetsGoByTheKnownVfoWithoutAskingTheStatus) {
  // The status answer says VFO A, but the line knows the radio went over to B since: the set
  // goes to B and asks nothing, so at the menu it is only its own command on the line.
  struct KnownCase {
    std::string request;
    // What the line already knows of the radio, set against a status that says VFO A.
    RadioFunction known;
    std::string answer;
    Sent sent;
  };
  for (const KnownCase& c : {
           KnownCase{hamlib_post("rig.set_frequency", "<double>7074000</double>"),
                     RadioFunction::vfo_b, flrig_value(one), {"FB00007074000;"}},
           KnownCase{hamlib_post("rig.set_modeB", "LSB"), RadioFunction::vfo_b, flrig_value(one),
                     {"MD1;"}},
           KnownCase{hamlib_post("rig.set_modeA", "LSB"), RadioFunction::vfo_b, flrig_value(one),
                     {"FN0;", "MD1;", "FN1;"}},
           KnownCase{hamlib_post("rig.set_frequency", "<double>7074000</double>"),
                     RadioFunction::memory,
                     flrig_fault("rig.set_frequency: in memory operation the radio tunes no "
                                 "channel from the line"),
                     {}},
       }) {
    // Built anew for each row, since `sent` and `asked` collect over calls.
    FakeRadioAccess radio = ts440();
    // Set after ts440() on purpose, so that the fake's status and its known function contradict
    // each other.
    radio.known = c.known;
    EXPECT_EQ(respond(c.request, radio).bytes, c.answer) << c.request;
    EXPECT_EQ(radio.sent, c.sent) << c.request;
    // Without this check a respond() that asked for the status and then ignored the reply would
    // pass as well.
    EXPECT_TRUE(radio.asked.empty()) << c.request;
  }
}

// A client that took the status at its word would see its receive frequency jump to the transmit
// VFO's at every transmission. The answer has to be VFO A's own 14250000, not the 7050000 in the
// status.
TEST(FlrigCall, WhileTransmittingSplitTheFrequencyIsTheReceiveVfos) {
  // The status shows the transmit frequency (VFO B's) while transmitting split on VFO A.
  FakeRadioAccess radio = ts440({.hz = 7'050'000, .transmitting = '1', .split = '1'});
  EXPECT_EQ(respond(hamlib_post("rig.get_vfo"), radio).bytes,
            flrig_value("<value>14250000</value>"));
  // The order is part of the rule: the status comes first, because only it tells that the radio is
  // transmitting split, and the extra question for VFO A follows from that.
  EXPECT_EQ(radio.asked, (Sent{"IF;", "FA;"}));
}

// Every row of the Call tables expects close_client to be false; this is the opposite case.
TEST(FlrigCall, ConnectionCloseEndsTheClient) {
  FakeRadioAccess radio = ts440();
  std::string request = hamlib_post("rig.get_AB");
  // The header goes in right after the request line: "POST /RPC2 HTTP/1.1" has 19 characters, so
  // its line break is found at 19 and the insertion is at 21. The body is untouched, so its
  // Content-length still holds.
  request.insert(request.find("\r\n") + 2, "Connection: close\r\n");
  EXPECT_TRUE(respond(request, radio).close_client);
}

// Looks for a sample of the names and not for the full list, so a new method can be added without
// touching this test.
TEST(FlrigCall, ListsItsMethods) {
  FakeRadioAccess radio = ts440();
  const std::string bytes = respond(hamlib_post("system.listMethods"), radio).bytes;
  // The <value> tags are part of what is searched for. A bare "rig.get_vfo" would also be found
  // inside "rig.get_vfoA" and prove nothing.
  for (const char* name : {"<value>main.get_version</value>", "<value>rig.get_vfo</value>",
                           "<value>rig.set_vfoB_fast</value>", "<value>rig.get_update</value>",
                           "<value>system.listMethods</value>"}) {
    EXPECT_NE(bytes.find(name), std::string::npos) << name;
  }
  // Here the bare name is the stricter search, as it must not turn up in any form. Calling this
  // method gives the "unknown method name" fault, so a client must not be led to it.
  EXPECT_EQ(bytes.find("rig.set_bwA"), std::string::npos);
  // Refused on purpose, so not offered.
  EXPECT_EQ(bytes.find("rig.cwio_get_wpm"), std::string::npos);
}

// timed_out() gets the request and no radio, so it has to read the method's name out of the
// request. The fault is the one a silent radio gives through respond(), and a client sees no
// difference between the two.
TEST(FlrigTimeOut, SaysTheRadioDoesNotAnswer) {
  EXPECT_EQ(timed_out(hamlib_post("rig.get_vfo")).bytes,
            flrig_fault("rig.get_vfo: the radio does not answer"));
}

// A body before and after without_instructions(); here the text is bare XML with no HTTP around
// it.
struct InstructionCase {
  const char* name;
  std::string xml;
  // Equal to `xml` where nothing may be taken out.
  std::string kept;
};

// Kept apart from Call because these rows need neither a request nor a radio.
class Instructions : public ::testing::TestWithParam<InstructionCase> {};

// The comparison is exact, so the white space around a removed instruction counts too: only the
// instruction itself goes, from its "<?" to its "?>".
TEST_P(Instructions, LeaveTheCallAndTheDeclaration) {
  EXPECT_EQ(without_instructions(GetParam().xml), GetParam().kept);
}

// Removing Hamlib's line leaves its own line break behind, hence two in a row before
// <methodCall/>. In the row "two" the single space between <?a?> and <?b?> survives in the same
// way. An instruction that is never closed stays, since there is no end to cut at, and so does one
// inside the call, as only those ahead of the first element are taken out.
INSTANTIATE_TEST_SUITE_P(
    Table, Instructions,
    ::testing::Values(
        InstructionCase{"hamlibs_client_id",
                        "<?xml version=\"1.0\"?>\r\n<?clientid=\"hamlib(4532)\"?>\r\n<methodCall/>",
                        "<?xml version=\"1.0\"?>\r\n\r\n<methodCall/>"},
        InstructionCase{"without_declaration", "<?clientid=\"x\"?><methodCall/>", "<methodCall/>"},
        InstructionCase{"two", "<?xml version=\"1.0\"?><?a?> <?b?><methodCall/>",
                        "<?xml version=\"1.0\"?> <methodCall/>"},
        InstructionCase{"none", "<?xml version=\"1.0\"?>\n<methodCall/>",
                        "<?xml version=\"1.0\"?>\n<methodCall/>"},
        InstructionCase{"unclosed", "<?xml version=\"1.0\"?><?clientid=<methodCall/>",
                        "<?xml version=\"1.0\"?><?clientid=<methodCall/>"},
        InstructionCase{"inside_the_call_kept", "<methodCall><?a?></methodCall>",
                        "<methodCall><?a?></methodCall>"}),
    testing::CaseName());

}  // namespace
}  // namespace tq27::flrig
