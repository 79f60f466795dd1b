/*
 * Plays the programs that talk to the server: when a client is due, act draws its next requests
 * from its role, notes them in the shared history and writes them to its socket as one run of
 * bytes. hear cuts the received bytes into whole answers and gives each to the oldest open
 * request, so the matching rests on answers coming in request order. Each client keeps only
 * indexes into the history for what it still waits for. While such requests are open the client is
 * not due, except for a leaver about to close.
 */
#include "sim_clients.h"

#include "draws.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace tq27::simulation {
namespace {

constexpr std::size_t shown_characters = 160;

// Keeps a history text on one line of a report: "F 14000000\n" becomes "F 14000000|", and anything
// past the limit is dropped.
std::string shortened(std::string_view text) {
  std::string out(text.substr(0, shown_characters));
  for (char& c : out) {
    if (c == '\n') c = '|';
    if (c == '\r') c = ' ';
  }
  return out;
}

// The leading zero byte puts the name in Linux's abstract namespace, so no socket file is made or
// left behind. The length must count only the bytes in use, since trailing zeros would be part of
// an abstract name: a name of 5 characters gives the offset of sun_path plus 6.
sockaddr_un abstract_address(const std::string& name, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  address.sun_path[0] = '\0';
  std::memcpy(address.sun_path + 1, name.data(),
              std::min(name.size(), sizeof address.sun_path - 1));
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

// An XML-RPC call as Hamlib's FLRig backend posts it.
std::string flrig_post(const std::string& method, const std::string& param = "") {
  std::string xml = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>" + method +
                    "</methodName>\r\n";
  if (!param.empty()) xml += "<params><param><value>" + param + "</value></param></params>";
  xml += "</methodCall>\r\n";
  return "POST /RPC2 HTTP/1.1\r\nContent-Type: text/xml\r\nContent-Length: " +
         std::to_string(xml.size()) + "\r\n\r\n" + xml;
}

// Takes plain digits only: "14000010" gives 14000010, while a sign, a decimal point or "VFOA"
// gives nullopt. The limit of 15 digits keeps the sum far inside a long long.
std::optional<long long> number_in(std::string_view text) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The text of an XML-RPC answer's value, its type's tags taken out.
std::string flrig_value(std::string_view body) {
  const std::size_t param = body.find("<param>");
  if (param == std::string_view::npos) return {};
  const std::size_t open = body.find("<value>", param);
  // A search that starts at npos finds nothing, so a missing opening tag is caught by the same
  // test below.
  const std::size_t close = body.find("</value>", open);
  if (open == std::string_view::npos || close == std::string_view::npos) return {};
  std::string text;
  bool in_tag = false;
  // The 7 is the length of "<value>". From "<value><i4>1</i4></value>" only the 1 is left; the
  // order of the three tests drops both brackets of a tag.
  for (char c : body.substr(open + 7, close - open - 7)) {
    if (c == '<') in_tag = true;
    if (!in_tag) text += c;
    if (c == '>') in_tag = false;
  }
  return text;
}

}  // namespace

const char* role_name(Role role) {
  switch (role) {
    case Role::pipeliner: return "pipeliner";
    case Role::setter: return "setter";
    case Role::keyer: return "keyer";
    case Role::reader: return "reader";
    case Role::leaver: return "leaver";
  }
  return "?";
}

int listen_at(const std::string& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  socklen_t length = 0;
  const sockaddr_un address = abstract_address(name, length);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      ::listen(fd, 64) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("the simulation cannot listen at " + name);
  }
  return fd;
}

// Each client has its own random engine, so how often one client draws does not shift the draws of
// another. The shared state is held by reference and must outlive the client.
SimClient::SimClient(Protocol protocol, Role role, TimePoint start, TimePoint stop,
                     std::uint64_t seed, ClientsShared& shared)
    : protocol_(protocol),
      role_(role),
      due_(start),
      stop_(stop),
      random_(seed),
      shared_(shared),
      history_(shared.history) {}

SimClient::~SimClient() = default;

Duration SimClient::gap(int low_ms, int high_ms) { return between(random_, low_ms, high_ms); }

bool SimClient::connect(TimePoint) {
  peer_.emplace("@" + (protocol_ == Protocol::rigctld ? shared_.addresses.rigctld
                                                      : shared_.addresses.flrig));
  if (!peer_->connected) {
    peer_.reset();
    return false;
  }
  id_ = ++shared_.connections;
  // Half an answer left from the last connection would otherwise be joined to the first answer of
  // this one.
  received_.clear();
  return true;
}

// Marks the requests still open with who ended the connection: true when the client left, false
// when the server closed or the run ended. Without a connection it does nothing, so a leaver's
// closing turn also works after the server has closed first.
void SimClient::close_connection(bool left) {
  if (!peer_) return;
  peer_.reset();
  for (const std::size_t index : outstanding_) history_[index].client_left = left;
  outstanding_.clear();
}

std::optional<TimePoint> SimClient::next_due() const {
  if (peer_ && !leaving_ && !outstanding_.empty()) return std::nullopt;  // waits for answers
  // From stop_ on no new round starts, but a keyer that still holds the transmitter gets turns
  // until it has put it back, and a leaver gets its closing turn.
  if (due_ >= stop_ && !keyed_ && !leaving_) return std::nullopt;
  return due_;
}

void SimClient::act(TimePoint now) {
  if (leaving_) {
    close_connection(true);
    leaving_ = false;
    due_ = now + gap(200, 2000);
    return;
  }
  if (!peer_ && !connect(now)) {
    due_ = now + std::chrono::milliseconds(100);
    return;
  }
  write_steps(plan(now), now);
}

// The frequency goes into the step as a number too, so the history has the value without parsing
// the request: "F 14000010\n" carries 14000010.
SimClient::Step SimClient::set_frequency() {
  const long long hz = shared_.frequencies.next();
  if (protocol_ == Protocol::rigctld) {
    return {Meaning::set_frequency, "F " + std::to_string(hz) + "\n", hz};
  }
  return {Meaning::set_frequency,
          flrig_post("rig.set_vfo", "<double>" + std::to_string(hz) + "</double>"), hz};
}
SimClient::Step SimClient::read_frequency() {
  return {Meaning::read_frequency,
          protocol_ == Protocol::rigctld ? "f\n" : flrig_post("rig.get_vfo")};
}
SimClient::Step SimClient::key(bool on) {
  if (protocol_ == Protocol::rigctld) {
    return {on ? Meaning::key : Meaning::unkey, on ? "T 1\n" : "T 0\n"};
  }
  return {on ? Meaning::key : Meaning::unkey,
          flrig_post("rig.set_ptt", on ? "<i4>1</i4>" : "<i4>0</i4>")};
}
SimClient::Step SimClient::read_ptt() {
  return {Meaning::read_ptt, protocol_ == Protocol::rigctld ? "t\n" : flrig_post("rig.get_ptt")};
}
// Builds rigctld text only; plan asks for it only on a rigctld connection.
SimClient::Step SimClient::to_vfo(bool b) {
  return {b ? Meaning::to_vfo_b : Meaning::to_vfo_a, b ? "V VFOB\n" : "V VFOA\n"};
}
SimClient::Step SimClient::read_vfo_b() {
  return {Meaning::read_other, protocol_ == Protocol::rigctld ? "v\n" : flrig_post("rig.get_vfoB")};
}

// Draws one round of requests and sets due_ for the next. The gap counts from this moment, but
// next_due holds the client back while answers are open, so a slow answer can use up the gap and
// the next round then follows at once.
std::vector<SimClient::Step> SimClient::plan(TimePoint now) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::vector<Step> steps;
  switch (role_) {
    case Role::pipeliner: {
      // With the default longest_burst of 25, about a quarter of the bursts have 15 to 25 requests
      // and the others 1 to 6, before the closing read is added.
      const int longest = shared_.longest_burst;
      const int count = percent(random_) < 25 && longest > 6
                            ? std::uniform_int_distribution<int>(15, longest)(random_)
                            : std::uniform_int_distribution<int>(1, std::min(6, longest))(random_);
      for (int i = 0; i < count; ++i) {
        steps.push_back(percent(random_) < 75 ? set_frequency() : read_frequency());
      }
      steps.push_back(read_frequency());
      due_ = now + gap(200, 2000);  // from its last answer
      break;
    }
    case Role::setter: {
      steps.push_back(set_frequency());
      steps.push_back(read_frequency());
      due_ = now + gap(0, 300);
      break;
    }
    case Role::keyer: {
      if (!keyed_) {
        steps.push_back(key(true));
        keyed_ = true;
        due_ = now + gap(300, 3000);
      } else if (percent(random_) < 30) {
        steps.push_back(read_ptt());
        due_ = now + gap(200, 800);
      } else {
        steps.push_back(key(false));
        keyed_ = false;
        due_ = now + gap(1000, 4000);
      }
      break;
    }
    case Role::reader: {
      const int pick = percent(random_);
      if (pick < 40) {
        steps.push_back(read_frequency());
      } else if (pick < 60) {
        steps.push_back(read_ptt());
      } else if (pick < 75 || protocol_ == Protocol::flrig || !shared_.hamlib_opens) {
        steps.push_back(read_vfo_b());
      } else {
        // As Hamlib's NET client opens.
        steps.push_back(to_vfo(true));
        steps.push_back(read_frequency());
        steps.push_back(to_vfo(false));
      }
      due_ = now + gap(50, 1500);
      break;
    }
    case Role::leaver: {
      const int pick = percent(random_);
      // About half are sets, three in ten are reads and the rest key the transmitter. keyed_ stays
      // false here, so the leaver does not come back to unkey.
      Step step = pick < 50 ? set_frequency() : pick < 80 ? read_frequency() : key(true);
      if (percent(random_) < 40) {
        // Half of "F 14000000\n" is "F 140": the line end is lost, so the server has no whole
        // request.
        step.text.resize(step.text.size() / 2);
        step.meaning = Meaning::cut;
      }
      steps.push_back(step);
      leaving_ = true;
      due_ = now + gap(0, 30);
      break;
    }
  }
  return steps;
}

void SimClient::write_steps(const std::vector<Step>& steps, TimePoint now) {
  std::string bytes;
  for (const Step& step : steps) {
    Request request;
    request.client = id_;
    request.protocol = protocol_;
    request.role = role_name(role_);
    request.meaning = step.meaning;
    request.value = step.value;
    const std::size_t method = step.text.find("<methodName>");
    request.text = shortened(method == std::string::npos ? step.text : step.text.substr(method));
    request.sent_at = now;
    // A cut request expects no answer; queued here, it would take the answer of a later one. The
    // index is the size before the push, which is where the request lands.
    if (step.meaning != Meaning::cut) outstanding_.push_back(history_.size());
    history_.push_back(std::move(request));
    bytes += step.text;
  }
  // One send may take only part of the bytes, so the rest is offered again from where it stopped.
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t sent = peer_->send(bytes.substr(at));
    if (sent == 0) break;  // the server has closed; what is unsent is never answered
    at += sent;
  }
}

void SimClient::hear(TimePoint now) {
  if (!peer_) return;
  received_ += peer_->take_received();
  while (std::optional<std::string> answer = take_answer()) {
    if (outstanding_.empty()) {
      // An answer nobody asked for: noted as a request of its own for the checker.
      Request stray;
      stray.client = id_;
      stray.protocol = protocol_;
      stray.role = role_name(role_);
      stray.text = "(none)";
      stray.sent_at = now;
      history_.push_back(stray);
      note_answer(history_.back(), *answer, now);
      continue;
    }
    Request& request = history_[outstanding_.front()];
    outstanding_.pop_front();
    note_answer(request, *answer, now);
  }
  // Comes after the loop, so answers that arrived before the server closed are still matched to
  // their requests.
  if (peer_->ended) close_connection(false);  // the server closed it
}

std::optional<std::string> SimClient::take_answer() {
  if (protocol_ == Protocol::rigctld) {
    const std::size_t end = received_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = received_.substr(0, end);
    received_.erase(0, end + 1);
    return line;
  }
  const std::size_t head_end = received_.find("\r\n\r\n");
  if (head_end == std::string::npos) return std::nullopt;
  std::string head = received_.substr(0, head_end);
  // HTTP header names may come in either case, so the search runs on a lower-case copy; the answer
  // handed back keeps its own.
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::size_t length = 0;
  if (const std::size_t at = head.find("content-length:"); at != std::string::npos) {
    // The 15 is the length of "content-length:"; stoul skips the space after it and stops at the
    // line's end.
    length = std::stoul(head.substr(at + 15));
  }
  // The 4 is the blank line between head and body: a head of 80 bytes with a length of 200 needs
  // 284 bytes. Until then nothing is erased, and a later hear tries again.
  if (received_.size() < head_end + 4 + length) return std::nullopt;
  std::string answer = received_.substr(0, head_end + 4 + length);
  received_.erase(0, head_end + 4 + length);
  return answer;
}

void SimClient::note_answer(Request& request, const std::string& answer, TimePoint now) {
  request.answered_at = now;
  if (protocol_ == Protocol::rigctld) {
    request.answer = shortened(answer);
    if (answer == "RPRT 0") {
      request.outcome = Outcome::ok;
    } else if (answer == "RPRT -5") {
      request.outcome = Outcome::timed_out;
    } else if (answer.starts_with("RPRT")) {
      request.outcome = Outcome::refused;
    } else {
      // A line without RPRT is a read's value; one that is not a plain number still counts as
      // answered, only without a value.
      request.read_value = number_in(answer);
      request.outcome = Outcome::ok;
    }
    return;
  }
  const std::size_t body = answer.find("\r\n\r\n");
  // take_answer returns an HTTP answer only once its blank line is in, so the search above finds
  // it.
  const std::string_view xml = std::string_view(answer).substr(body + 4);
  const std::size_t response = xml.find("<methodResponse>");
  const std::string_view shown = xml.substr(response == std::string_view::npos ? 0 : response);
  request.answer = shortened(answer.substr(0, answer.find("\r\n")) + " " + std::string(shown));
  if (!answer.starts_with("HTTP/1.1 200")) {
    request.outcome = Outcome::refused;
  } else if (xml.find("<fault>") != std::string_view::npos) {
    // Both cases arrive as a fault, and only the wording tells a radio that stayed silent from a
    // refusal.
    request.outcome = xml.find("does not answer") != std::string_view::npos ? Outcome::timed_out
                                                                           : Outcome::refused;
  } else {
    request.outcome = Outcome::ok;
    request.read_value = number_in(flrig_value(xml));
  }
}

void SimClient::finish(TimePoint now) {
  // Must come before the close, or answers already delivered would be left as unanswered requests.
  hear(now);
  close_connection(false);
}

}  // namespace tq27::simulation
