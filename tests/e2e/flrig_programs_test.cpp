// fldigi, WSJT-X and JS8Call, Debian's real programs, with their rig control set to flrig and
// pointed at tq27 --flrig on tq27-sim: each shows the radio's frequency, follows a change
// another client makes through the rigctld port, and what is set in the program reaches the
// radio (WSJT-X's split VFO B's mode too). fldigi runs on a display of its own (Xvfb) and is
// read through its own XML-RPC server; WSJT-X and JS8Call run on Qt's offscreen platform, WSJT-X
// read through its UDP status messages, JS8Call through its TCP API. grig reaches the flrig port
// through Hamlib's rigctld -m 4, on Xvfb, and is read through a socat between them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/served_radio.h"
#include "e2e/x_display.h"
#include "support/process.h"
#include "support/waiting_peer.h"

namespace tq27::e2e {
namespace {

// fldigi and WSJT-X take seconds to come up on a loaded machine; their first look at the radio
// gets this long, each later change default_deadline.
constexpr auto program_start_deadline = 45s;

// One XML-RPC call on a connection of its own to a server on 127.0.0.1: the answer's XML, or
// empty when no whole answer came within 10 s.
std::string xmlrpc_call(int port, const std::string& method, const std::string& param = "") {
  testing::WaitingPeer client(port);
  if (!client.connected()) return {};
  std::string xml = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>" + method +
                    "</methodName>\r\n";
  if (!param.empty()) xml += "<params><param><value>" + param + "</value></param></params>";
  xml += "</methodCall>\r\n";
  const std::string request = "POST /RPC2 HTTP/1.1\r\nContent-Type: text/xml\r\nContent-Length: " +
                              std::to_string(xml.size()) + "\r\n\r\n" + xml;
  if (!client.send(request)) return {};
  return client.through("</methodResponse>").value_or("");
}

// The text between the first `open` and the `close` after it; empty without them.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
  const std::size_t start = text.find(open);
  if (start == std::string::npos) return {};
  const std::size_t end = text.find(close, start + open.size());
  if (end == std::string::npos) return {};
  return text.substr(start + open.size(), end - start - open.size());
}

// Removes the System V shared memory that `pid` created (at once, or once the last of its
// children that hold it has gone). WSJT-X
// keeps its decoder's 48 MB there and leaves it behind when it is stopped by a signal; a later
// WSJT-X whose key (made from a file's inode) meets a segment left so refuses to start.
void remove_shared_memory_of(pid_t pid) {
  shm_info info{};
  const int highest = ::shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&info));
  for (int index = 0; index <= highest; ++index) {
    shmid_ds segment{};
    const int id = ::shmctl(index, SHM_STAT, &segment);
    if (id >= 0 && segment.shm_cpid == pid) ::shmctl(id, IPC_RMID, nullptr);
  }
}

// Removes the System V semaphores of the Qt lock files in `folder` (a Qt program's TMPDIR): Qt
// makes each one's key from its file and leaves it behind when the program is stopped by a
// signal, as JS8Call is.
void remove_semaphores_named_in(const std::string& folder) {
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    if (!entry.path().filename().string().starts_with("qipc_systemsem_")) continue;
    const key_t key = ::ftok(entry.path().c_str(), 'Q');
    const int id = key == -1 ? -1 : ::semget(key, 0, 0);
    if (id >= 0) ::semctl(id, 0, IPC_RMID);
  }
}

// A <double> answer in whole hertz; nullopt for a fault or no answer.
std::optional<long long> hertz_of(const std::string& answer) {
  if (answer.find("<fault>") != std::string::npos) return std::nullopt;
  const std::string number = between(answer, "<double>", "</double>");
  if (number.empty()) return std::nullopt;
  return std::llround(std::stod(number));
}

// A string answer, bare or in <string>.
std::string text_of(const std::string& answer) {
  if (answer.find("<fault>") != std::string::npos) return {};
  std::string value = between(answer, "<value>", "</value>");
  if (value.starts_with("<string>")) value = between(value, "<string>", "</string>");
  return value;
}

class WsjtxUdp;

class FlrigPrograms : public ServedRadio {
 protected:
  void SetUp() override {
    flrig_port = free_local_port();
    rigctld_port = free_local_port();
    start(sim, " --flrig=127.0.0.1:" + std::to_string(flrig_port) + " --rigctld=127.0.0.1:" +
                   std::to_string(rigctld_port));
  }
  void TearDown() override {
    end_program();
    ServedRadio::TearDown();
  }
  // Commands to the rigctld port from another client, as a logger sends them; what it answered.
  std::string rigctld(const std::string& commands) const {
    return run_capture("printf '" + commands + "' | timeout 10 socat -t 5 - TCP:127.0.0.1:" +
                       std::to_string(rigctld_port));
  }
  std::string log_text(const std::string& name) const { return read_file(dir.file(name)); }
  // WSJT-X and JS8Call check their CAT at start by setting the dial 55 Hz up and back again; a
  // change another client makes before they are back would be undone by them.
  void wait_for_the_cat_check(const std::string& up, const std::string& back) {
    ASSERT_TRUE(sim.wait_received(up, program_start_deadline)) << sim.received();
    const std::size_t after_up = sim.received().find(up) + up.size();
    ASSERT_TRUE(sim.wait_received(back, program_start_deadline, after_up)) << sim.received();
  }
  // WSJT-X on the flrig port, `settings` added to its ini, its UDP messages to `listener`:
  // back once its dial showed the radio's 14.250 MHz and its CAT check at start is done.
  void start_wsjtx(WsjtxUdp& listener, const std::string& settings = "");
  // The radio goes to 40 m from another client, WSJT-X's dial follows; then WSJT-X goes over to
  // FT4 there, which tunes the radio to FT4's 7.0475 MHz (asked again until it does: WSJT-X may
  // still be busy with its start). What the radio had received before the FT4.
  std::size_t wsjtx_to_ft4_on_40m(WsjtxUdp& listener);
  // WSJT-X's and JS8Call's environment: Qt's offscreen platform, and every folder they write
  // (settings from dir's "config", their lock files and shared memory keys) in dir.
  std::vector<std::pair<std::string, std::string>> offscreen_qt() const {
    return {{"XDG_CONFIG_HOME", dir.file("config")},
            {"XDG_DATA_HOME", dir.file("data")},
            {"XDG_RUNTIME_DIR", dir.path()},
            {"TMPDIR", dir.path()},
            {"QT_QPA_PLATFORM", "offscreen"}};
  }
  // Waits up to `grace` for the program to end by itself, then stops it; either way what
  // shared memory and semaphores it left go.
  void end_program(std::chrono::milliseconds grace = 0ms) {
    if (program_pid <= 0) return;
    int status = 0;
    const bool ended =
        wait_until(grace, [&] { return ::waitpid(program_pid, &status, WNOHANG) == program_pid; });
    if (!ended) stop_group(program_pid);
    remove_shared_memory_of(program_pid);
    remove_semaphores_named_in(dir.path());
    program_pid = -1;
  }

  Simulator sim;
  TempDir dir{"tq27-e2e"};
  int flrig_port = 0;
  int rigctld_port = 0;
  std::optional<XDisplay> display;  // fldigi's, ended after it
  pid_t program_pid = -1;           // fldigi, WSJT-X or JS8Call, in a process group of its own
};

// fldigi's settings for flrig, as its Configure, Rig control, flrig page saves them.
std::string fldigi_settings(int flrig_port) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FLDIGI_DEFS>\n"
         "<FLDIGI_VERSION>4.1.23</FLDIGI_VERSION>\n<MYCALL>N0CALL</MYCALL>\n"
         "<CHKUSEHAMLIBIS>0</CHKUSEHAMLIBIS>\n<CHKUSERIGCATIS>0</CHKUSERIGCATIS>\n"
         "<CHKUSEXMLRPCIS>0</CHKUSEXMLRPCIS>\n<CLIENT_TO_FLRIG>1</CLIENT_TO_FLRIG>\n"
         "<FLRIG_IP_ADDRESS>127.0.0.1</FLRIG_IP_ADDRESS>\n<FLRIG_IP_PORT>" +
         std::to_string(flrig_port) +
         "</FLRIG_IP_PORT>\n<CONFIRMEXIT>0</CONFIRMEXIT>\n<CHECK_FOR_UPDATES>0</CHECK_FOR_UPDATES>"
         "\n<NAGME>0</NAGME>\n</FLDIGI_DEFS>\n";
}

TEST_F(FlrigPrograms, FldigiShowsAndFollowsTheRadioAndTunesIt) {
  if (!on_path("fldigi")) GTEST_SKIP() << "fldigi is not installed (scripts/setup --tests)";
  try {
    display.emplace();
  } catch (const XUnavailable& why) {
    GTEST_SKIP() << why.what();
  }
  std::filesystem::create_directories(dir.file("fldigi"));
  std::filesystem::create_directories(dir.file("home"));
  write_file(dir.file("fldigi/fldigi_def.xml"), fldigi_settings(flrig_port));
  const int fldigi_port = free_local_port();
  program_pid = spawn({"fldigi", "--config-dir", dir.file("fldigi"), "--home-dir",
                       dir.file("home"), "--xmlrpc-server-port", std::to_string(fldigi_port)},
                      dir.file("fldigi.log"), {{"DISPLAY", display->name()}});
  // The operator watches the status display all the while.
  ASSERT_TRUE(at_status_display()) << session->screen_text();
  const auto frequency = [&] { return hertz_of(xmlrpc_call(fldigi_port, "rig.get_frequency")); };
  const auto mode = [&] { return text_of(xmlrpc_call(fldigi_port, "rig.get_mode")); };

  // The radio's frequency and mode, as fldigi read them through flrig's protocol.
  EXPECT_TRUE(wait_until(program_start_deadline, [&] { return frequency() == 14'250'000; }))
      << frequency().value_or(-1) << "\n" << log_text("fldigi.log");
  EXPECT_TRUE(wait_until(default_deadline, [&] { return mode() == "USB"; })) << mode();

  // Another client tunes the radio and sets LSB: fldigi follows at its next polls.
  EXPECT_EQ(rigctld("F 10136000\\nM LSB 0\\n"), "RPRT 0\nRPRT 0\n");
  EXPECT_TRUE(wait_until(default_deadline, [&] { return frequency() == 10'136'000; }))
      << frequency().value_or(-1);
  EXPECT_TRUE(wait_until(default_deadline, [&] { return mode() == "LSB"; })) << mode();

  // A frequency set in fldigi reaches the radio, and the radio's reading comes back to fldigi.
  const std::size_t from = sim.received().size();
  EXPECT_NE(xmlrpc_call(fldigi_port, "main.set_frequency", "<double>7074000</double>"), "");
  EXPECT_TRUE(sim.wait_received("FA00007074000;", default_deadline, from)) << sim.received();
  EXPECT_TRUE(wait_until(default_deadline, [&] { return frequency() == 7'074'000; }))
      << frequency().value_or(-1);
  EXPECT_EQ(rigctld("f\\n"), "7074000\n");
  EXPECT_TRUE(session->wait_for_row(9, "07.074.00")) << session->screen_text();
  // So does a mode chosen in fldigi.
  EXPECT_NE(xmlrpc_call(fldigi_port, "rig.set_mode", "USB"), "");
  EXPECT_TRUE(sim.wait_received("MD2;", default_deadline, from)) << sim.received();
  EXPECT_TRUE(wait_until(default_deadline, [&] { return mode() == "USB"; })) << mode();
  EXPECT_TRUE(back_at_menu()) << session->screen_text();
}

// WSJT-X's UDP messages on a socket of 127.0.0.1: the dial frequency of each Status message
// (type 1) as it comes, and Configure requests (type 15) back to the WSJT-X that sent it.
// Every field is big-endian; a text is its 4-byte length and its bytes.
class WsjtxUdp {
 public:
  WsjtxUdp() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    timeval limit{0, 200'000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~WsjtxUdp() { ::close(fd_); }
  WsjtxUdp(const WsjtxUdp&) = delete;
  WsjtxUdp& operator=(const WsjtxUdp&) = delete;

  int port() const { return port_; }
  // The dial frequency of the next Status message within 200 ms; nullopt without one.
  std::optional<std::uint64_t> next_dial() {
    unsigned char message[2048];
    socklen_t size = sizeof sender_;
    const ssize_t got =
        ::recvfrom(fd_, message, sizeof message, 0, reinterpret_cast<sockaddr*>(&sender_), &size);
    // magic, schema, type, the instance's id, the dial (8 bytes).
    if (got < 16 || number(message, 0, 4) != magic || number(message, 8, 4) != 1) {
      return std::nullopt;
    }
    const std::uint64_t id_length = number(message, 12, 4);
    const std::size_t dial_at = 16 + static_cast<std::size_t>(id_length);
    if (id_length > 256 || static_cast<std::size_t>(got) < dial_at + 8) return std::nullopt;
    id_.assign(reinterpret_cast<const char*>(message) + 16, id_length);
    last_dial_ = number(message, dial_at, 8);
    return last_dial_;
  }
  std::uint64_t last_dial() const { return last_dial_; }
  // Asks the WSJT-X of the last Status message to close (a Close request, type 6).
  void ask_close() {
    std::string message;
    put(message, magic, 4);
    put(message, 2, 4);  // schema
    put(message, 6, 4);
    put_text(message, id_);
    ::sendto(fd_, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&sender_),
             sizeof sender_);
  }
  // Asks the WSJT-X of the last Status message to go over to `mode`, every other field left as
  // it is; WSJT-X then tunes to the mode's frequency on the band it is on.
  void ask_mode(const std::string& mode) {
    std::string message;
    put(message, magic, 4);
    put(message, 2, 4);  // schema
    put(message, 15, 4);
    put_text(message, id_);
    put_text(message, mode);
    put(message, unset, 4);   // frequency tolerance
    put_text(message, "");    // submode
    put(message, 0, 1);       // fast mode
    put(message, unset, 4);   // T/R period
    put(message, unset, 4);   // Rx DF
    put_text(message, "");    // DX call
    put_text(message, "");    // DX grid
    put(message, 0, 1);       // generate messages
    ::sendto(fd_, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&sender_),
             sizeof sender_);
  }

 private:
  static constexpr std::uint64_t magic = 0xadbccbda;
  static constexpr std::uint64_t unset = 0xffffffff;
  static std::uint64_t number(const unsigned char* bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes[at + i];
    return value;
  }
  static void put(std::string& message, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) message += static_cast<char>(value >> (8 * i) & 0xff);
  }
  static void put_text(std::string& message, const std::string& text) {
    put(message, text.size(), 4);
    message += text;
  }

  int fd_;
  int port_ = 0;
  sockaddr_in sender_{};
  std::string id_;
  std::uint64_t last_dial_ = 0;
};

void FlrigPrograms::start_wsjtx(WsjtxUdp& listener, const std::string& settings) {
  // AcceptUDPRequests lets the test change WSJT-X's mode; --rig-name=tq27 makes WSJT-X read
  // "WSJT-X - tq27.ini" from XDG_CONFIG_HOME.
  std::filesystem::create_directories(dir.file("config"));
  write_file(dir.file("config/WSJT-X - tq27.ini"),
             "[Configuration]\nMyCall=N0CALL\nMyGrid=FN20\nRig=FLRig FLRig\n"
             "CATNetworkPort=127.0.0.1:" + std::to_string(flrig_port) +
                 "\nPTTMethod=PTT_method_CAT\n" + settings + "UDPServer=127.0.0.1\nUDPServerPort=" +
                 std::to_string(listener.port()) + "\nAcceptUDPRequests=true\n");
  program_pid = spawn({"wsjtx", "--rig-name=tq27"}, dir.file("wsjtx.log"), offscreen_qt());
  EXPECT_TRUE(wait_until(program_start_deadline,
                         [&] { return listener.next_dial() == 14'250'000; }))
      << listener.last_dial() << "\n" << log_text("wsjtx.log");
  wait_for_the_cat_check("FA00014250055;", "FA00014250000;");
}

std::size_t FlrigPrograms::wsjtx_to_ft4_on_40m(WsjtxUdp& listener) {
  const auto dial_is = [&](std::uint64_t hz) { return listener.next_dial() == hz; };
  EXPECT_EQ(rigctld("F 7074000\\n"), "RPRT 0\n");
  EXPECT_TRUE(wait_until(default_deadline, [&] { return dial_is(7'074'000); }))
      << listener.last_dial();
  const std::size_t from = sim.received().size();
  EXPECT_TRUE(wait_until(default_deadline, [&] {
    listener.ask_mode("FT4");
    return wait_until(2s, [&] { return dial_is(7'047'500); });
  })) << listener.last_dial();
  return from;
}

TEST_F(FlrigPrograms, WsjtxDialFollowsTheRadioAndItsQsyReachesIt) {
  if (!on_path("wsjtx")) GTEST_SKIP() << "wsjtx is not installed (scripts/setup --tests)";
  WsjtxUdp listener;
  start_wsjtx(listener);
  // Another client takes the radio to 40 m: WSJT-X's dial follows, on that band. WSJT-X going
  // over to FT4 tunes to FT4's frequency on 40 m, which reaches the radio.
  const std::size_t from = wsjtx_to_ft4_on_40m(listener);
  EXPECT_TRUE(sim.wait_received("FA00007047500;", default_deadline, from)) << sim.received();
  EXPECT_EQ(rigctld("f\\n"), "7047500\n");
  // Closed as its operator would close it, WSJT-X gives back its shared memory itself.
  listener.ask_close();
  end_program(default_deadline);
}

// WSJT-X with Split "Rig" and Mode "USB" (its ini keeps both as Qt variants of its enums; a
// hex digit after an escape is escaped too, as Qt writes it).
std::string wsjtx_split_rig_settings() {
  return "SplitMode=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1eTransceiverFactory::SplitMode"
         "\\0\\0\\0\\0\\xfsplit_mode_rig\\0)\n"
         "DataMode=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x18\\x43onfiguration::DataMode"
         "\\0\\0\\0\\0\\xe\\x64\\x61ta_mode_USB\\0)\n";
}

TEST_F(FlrigPrograms, WsjtxSplitRigPutsVfoBInUsbOnABandChange) {
  if (!on_path("wsjtx")) GTEST_SKIP() << "wsjtx is not installed (scripts/setup --tests)";
  // VFO B in CW, as an earlier CW contact left it.
  EXPECT_EQ(rigctld("X CW 0\\n"), "RPRT 0\n");
  EXPECT_TRUE(rigctld("x\\n").starts_with("CW\n"));
  WsjtxUdp listener;
  start_wsjtx(listener, wsjtx_split_rig_settings());
  // The band changes to 40 m at the radio and WSJT-X goes over to FT4 there: it tunes the radio
  // with its split, VFO A and VFO B to 7.0475 MHz, and VFO B's mode to USB by going over to it
  // and back.
  const std::size_t from = wsjtx_to_ft4_on_40m(listener);
  EXPECT_TRUE(sim.wait_received("SP1;\r", default_deadline, from)) << sim.received().substr(from);
  EXPECT_TRUE(sim.wait_received("FN1;\rMD2;\rFN0;\r", default_deadline, from))
      << sim.received().substr(from);
  listener.ask_close();
  end_program(default_deadline);
  // The radio's own VFO B is in USB (read on it), and so is VFO A, the one it receives on.
  const std::string modes = rigctld("V VFOB\\nm\\nV VFOA\\nm\\n");
  EXPECT_TRUE(modes.starts_with("RPRT 0\nUSB\n")) << modes;
  EXPECT_NE(modes.find("RPRT 0\nUSB\n", 1), std::string::npos) << modes;
}

// grig on Hamlib's own rigctld, which reaches tq27 through Hamlib's FLRig backend (rigctld -m
// 4): a fault for a level would end rigctld's client. grig is watched through a socat between
// it and rigctld, whose -v log holds both sides' bytes.
TEST_F(FlrigPrograms, GrigOnRigctldOfTheFlrigPortFollowsTheRadio) {
  for (const char* program : {"grig", "rigctld", "rigctl"}) {
    if (!on_path(program)) GTEST_SKIP() << program << " is not installed (scripts/setup --tests)";
  }
  try {
    display.emplace();
  } catch (const XUnavailable& why) {
    GTEST_SKIP() << why.what();
  }
  const auto listening = [](const std::string& port) {
    return wait_until(default_deadline, [&] {
      return testing::WaitingPeer(std::stoi(port)).connected();
    });
  };
  const std::string hamlib_port = std::to_string(free_local_port());
  testing::ChildProcess hamlib_rigctld(
      {"rigctld", "-m", "4", "-r", "127.0.0.1:" + std::to_string(flrig_port), "-t", hamlib_port},
      dir.file("rigctld.log"), true);
  ASSERT_TRUE(listening(hamlib_port)) << log_text("rigctld.log");
  // A logger's level read, then the frequency, in one session.
  EXPECT_EQ(joined_lines(run_capture("timeout 30 rigctl -m 2 -r 127.0.0.1:" + hamlib_port +
                                     " l RFPOWER f 2>/dev/null")),
            "0.000000 14250000");

  const std::string proxy_port = std::to_string(free_local_port());
  testing::ChildProcess proxy({"socat", "-v", "TCP-LISTEN:" + proxy_port +
                                                  ",bind=127.0.0.1,reuseaddr,fork",
                               "TCP:127.0.0.1:" + hamlib_port},
                              dir.file("proxy.log"), true);
  ASSERT_TRUE(listening(proxy_port)) << log_text("proxy.log");
  program_pid = spawn({"grig", "-m", "2", "-r", "127.0.0.1:" + proxy_port},
                      dir.file("grig.log"), {{"DISPLAY", display->name()}, {"HOME", dir.path()}});
  const auto seen = [&](const std::string& text) {
    return log_text("proxy.log").find(text) != std::string::npos;
  };
  // grig reads the power at its start (then the S meter, AF and RF gains, as it goes on), and
  // the radio's 14.250 MHz.
  EXPECT_TRUE(wait_until(program_start_deadline, [&] { return seen("l RFPOWER"); }))
      << log_text("proxy.log") << log_text("grig.log");
  EXPECT_TRUE(wait_until(default_deadline, [&] { return seen("14250000"); }))
      << log_text("proxy.log");
  // Another client takes the radio to 40 m: grig's next reads have it.
  EXPECT_EQ(rigctld("F 7074000\\n"), "RPRT 0\n");
  EXPECT_TRUE(wait_until(default_deadline, [&] { return seen("7074000"); }))
      << log_text("proxy.log");
  EXPECT_FALSE(seen("RPRT -11")) << log_text("proxy.log");
}

// JS8Call's API on a TCP connection to 127.0.0.1: one JSON message a line each way, JS8Call's
// own messages (its activity, its status) among the answers.
class Js8callApi {
 public:
  explicit Js8callApi(int port) : port_(port) {}

  // The dial of the first RIG.FREQ within a second of asking for it; nullopt without one (or
  // before JS8Call takes connections).
  std::optional<long long> dial() {
    if (!send(R"({"type":"RIG.GET_FREQ","value":"","params":{}})")) return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < end) {
      const std::optional<std::string> message = next_line();
      if (!message) return std::nullopt;
      if (message->find(R"("type":"RIG.FREQ")") == std::string::npos) continue;
      const std::size_t at = message->find(R"("DIAL":)");
      if (at == std::string::npos) continue;
      last_dial_ = std::llround(std::strtod(message->c_str() + at + 7, nullptr));
      return last_dial_;
    }
    return std::nullopt;
  }
  long long last_dial() const { return last_dial_; }
  // Sends one message, connecting first when there is no connection; false when none is taken.
  bool send(const std::string& message) {
    if (!connection_) {
      connection_.emplace(port_, 200ms);
      if (!connection_->connected()) {
        connection_.reset();
        return false;
      }
    }
    if (connection_->send(message + "\n")) return true;
    connection_.reset();
    return false;
  }

 private:
  // The next whole line, waiting up to 200 ms for more; nullopt when none came or the
  // connection ended (it is made again at the next send).
  std::optional<std::string> next_line() {
    if (!connection_) return std::nullopt;
    std::optional<std::string> line = connection_->line();
    if (!line && connection_->closed_within(0ms)) connection_.reset();
    return line;
  }

  int port_;
  std::optional<testing::WaitingPeer> connection_;
  long long last_dial_ = -1;
};

TEST_F(FlrigPrograms, Js8callFollowsTheRadioAndTunesIt) {
  if (!on_path("js8call")) GTEST_SKIP() << "js8call is not installed (scripts/setup --tests)";
  // Its TCP API on, and taking requests; --rig-name=tq27 makes JS8Call read
  // "JS8Call - tq27.ini" from XDG_CONFIG_HOME.
  const int api_port = free_local_port();
  std::filesystem::create_directories(dir.file("config"));
  write_file(dir.file("config/JS8Call - tq27.ini"),
             "[Configuration]\nMyCall=N0CALL\nMyGrid=FN20\nRig=FLRig FLRig\n"
             "CATNetworkPort=127.0.0.1:" + std::to_string(flrig_port) +
                 "\nPTTMethod=PTT_method_CAT\nUDPEnabled=false\nTCPEnabled=true\n"
                 "TCPServer=127.0.0.1\nTCPServerPort=" + std::to_string(api_port) +
                 "\nAcceptTCPRequests=true\n");
  program_pid = spawn({"js8call", "--rig-name=tq27"}, dir.file("js8call.log"), offscreen_qt());
  Js8callApi api(api_port);

  EXPECT_TRUE(wait_until(program_start_deadline, [&] { return api.dial() == 14'250'000; }))
      << api.last_dial() << "\n" << log_text("js8call.log");
  wait_for_the_cat_check("FA00014250055;", "FA00014250000;");
  // Another client takes the radio to JS8's frequency on 40 m: JS8Call's dial follows.
  EXPECT_EQ(rigctld("F 7078000\\n"), "RPRT 0\n");
  EXPECT_TRUE(wait_until(default_deadline, [&] { return api.dial() == 7'078'000; }))
      << api.last_dial() << "\n" << log_text("js8call.log");
  // A dial set through JS8Call's API reaches the radio, and JS8Call reads it back.
  const std::size_t from = sim.received().size();
  EXPECT_TRUE(api.send(R"({"type":"RIG.SET_FREQ","value":"","params":{"DIAL":14078000}})"));
  EXPECT_TRUE(sim.wait_received("FA00014078000;", default_deadline, from)) << sim.received();
  EXPECT_EQ(rigctld("f\\n"), "14078000\n");
  EXPECT_TRUE(wait_until(default_deadline, [&] { return api.dial() == 14'078'000; }))
      << api.last_dial();
  // JS8Call has no request to close: it is stopped, and what it leaves behind is removed.
  end_program();
}

}  // namespace
}  // namespace tq27::e2e
