/*
 * Holds the record of a simulated run against rules: what clients asked and were told is compared
 * with what the radio heard and answered, and the memory file with the radio's memory. The Checker
 * goes through the requests one by one, then makes three checks over the whole run, collecting
 * violations instead of stopping at the first. Both the history and the radio's records must be in
 * time order, since the searches take the nearest match or stop early. Sets are traced by their
 * frequency, which is unique in a run. violation_report later turns one violation into text, using
 * its request and time window to pick the lines to show.
 */
#include "history_checker.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <utility>

namespace tq27::simulation {
namespace {

// A request still unanswered this long before the program ended was left without an answer.
constexpr Duration answer_within = std::chrono::seconds(5);
// Bounds the radio's log in a report, so that a violation spanning a long run stays readable.
constexpr std::size_t most_log_lines = 60;

// The frequency as the radio writes it: 7055000 becomes "00007055000".
std::string eleven_digits(long long hz) {
  char text[16];
  std::snprintf(text, sizeof text, "%011lld", hz);
  return text;
}

// Thirteen characters are two letters and eleven digits, so the bare query "FA" is no set. Either
// VFO matches, because a client sets the VFO in use, whichever that is.
bool sets_frequency(const std::string& command, long long hz) {
  return (command.starts_with("FA") || command.starts_with("FB")) && command.size() == 13 &&
         command.substr(2) == eleven_digits(hz);
}

// The frequency of the VFO in use that an answer told, when it told it.
std::optional<long long> told_frequency(const SentAnswer& answer) {
  // A garbled answer told nobody a frequency, whatever the radio's state was.
  if (answer.garbled) return std::nullopt;
  const tq27sim::RadioState& s = answer.state;
  // Any other function means that neither VFO is in use, and then no answer counts as telling its
  // frequency.
  const auto in_use = [&]() -> std::optional<long long> {
    if (s.function == '0') return static_cast<long long>(s.vfo_a);
    if (s.function == '1') return static_cast<long long>(s.vfo_b);
    return std::nullopt;
  };
  if (answer.query == "IF") return in_use();
  // With VFO B in use, an FA answer is about the other VFO and tells nothing here; FB is the
  // mirror case.
  if (answer.query == "FA" && s.function == '0') return static_cast<long long>(s.vfo_a);
  if (answer.query == "FB" && s.function == '1') return static_cast<long long>(s.vfo_b);
  return std::nullopt;
}

// Serves one run: it keeps a reference to the input, which must outlive it, and run() moves the
// result out.
class Checker {
 public:
  explicit Checker(const CheckInput& input) : in_(input) {}

  CheckResult run() {
    for (std::size_t i = 0; i < in_.history.size(); ++i) check_request(i);
    check_switches();
    check_left_receiving();
    check_memory_file();
    return std::move(result_);
  }

 private:
  // Records a violation and lets checking go on. `request` is empty for a rule about the whole
  // run, and `from` to `to` is the stretch of log a report will show.
  void fail(std::string rule, std::string detail, std::optional<std::size_t> request,
            TimePoint from, TimePoint to) {
    result_.violations.push_back({std::move(rule), std::move(detail), request, from, to});
  }

  // Counts over all clients, which works because no two sets share a value. Commands the radio
  // ignored count as well: they were on the line.
  std::size_t times_on_line(long long hz) const {
    return static_cast<std::size_t>(
        std::count_if(in_.heard.begin(), in_.heard.end(),
                      [hz](const HeardCommand& c) { return sets_frequency(c.text, hz); }));
  }
  std::optional<TimePoint> heard_at(const Request& set) const {
    for (const HeardCommand& c : in_.heard) {
      // The unique value identifies a frequency set without regard to time. FN0 and FN1 repeat
      // within a run, so for them only the first one heard from the sending on is taken.
      if (set.meaning == Meaning::set_frequency && sets_frequency(c.text, set.value)) return c.at;
      if (c.at < set.sent_at) continue;
      if (set.meaning == Meaning::to_vfo_a && c.text == "FN0") return c.at;
      if (set.meaning == Meaning::to_vfo_b && c.text == "FN1") return c.at;
    }
    return std::nullopt;
  }

  // When a request came to the head of its client's queue: it was sent, and the request
  // before it was answered. nullopt while one before it still waits (a long pipeline waits
  // its turn).
  std::optional<TimePoint> turn_of(std::size_t index) const {
    const Request& r = in_.history[index];
    // Counts down from the request just before this one; with index 0 the body never runs.
    for (std::size_t i = index; i-- > 0;) {
      const Request& before = in_.history[i];
      // A cut request is passed over, since it was never whole and nothing waits for its answer.
      if (before.client != r.client || before.meaning == Meaning::cut) continue;
      if (!before.answered_at) return std::nullopt;
      // Sent at 100 ms behind a request answered at 900 ms, its turn comes at 900 ms, and the time
      // to answer runs from there.
      return std::max(r.sent_at, *before.answered_at);
    }
    return r.sent_at;
  }

  void check_request(std::size_t index) {
    const Request& r = in_.history[index];
    // This text marks an answer that had no request, so the checks below, which need one, are
    // skipped.
    if (r.text == "(none)") {
      fail("one answer a request", "an answer came that no request asked for: " + r.answer,
           index, r.sent_at - std::chrono::seconds(1), r.sent_at);
      return;
    }
    if (r.outcome == Outcome::unanswered && !r.client_left && r.meaning != Meaning::cut) {
      // A run that ends within five seconds of the turn proves nothing: a turn at 27 s is excused
      // when the program ends at 30 s, one at 24 s is not.
      if (const auto turn = turn_of(index); turn && *turn + answer_within < in_.program_ended) {
        fail("one answer a request", "no answer in the " +
                 std::to_string(run_ms(in_.program_ended) - run_ms(*turn)) +
                 " ms from its turn to the end of the run",
             index, *turn, *turn + answer_within);
      }
    }
    if (r.answered_at) ++result_.answers_checked;
    // Sets are checked whatever their outcome, since a refused or timed-out one must not have run.
    // A read has a value to check only when it was answered OK.
    if (r.meaning == Meaning::set_frequency) check_set(index);
    if (r.meaning == Meaning::read_frequency && r.outcome == Outcome::ok) check_read(index);
  }

  void check_set(std::size_t index) {
    const Request& r = in_.history[index];
    const std::size_t times = times_on_line(r.value);
    // Without an answer, the window to report stays open to the end of the run.
    const TimePoint to = r.answered_at.value_or(in_.program_ended);
    if (r.outcome == Outcome::ok && times != 1) {
      fail("an answered set is on the line once",
           "set " + std::to_string(r.value) + " answered OK, on the line " +
               std::to_string(times) + " times",
           index, r.sent_at, to);
    } else if (r.outcome == Outcome::timed_out && times != 0) {
      fail("a time-out never ran", "set " + std::to_string(r.value) +
                                       " answered as timed out, on the line " +
                                       std::to_string(times) + " times",
           index, r.sent_at, to);
    } else if (r.outcome == Outcome::refused && times != 0) {
      fail("a refused set never ran", "set " + std::to_string(r.value) + " refused (" + r.answer +
                                          "), on the line " + std::to_string(times) + " times",
           index, r.sent_at, to);
    } else if (times > 1) {
      // Only an unanswered set gets this far, as the branches above take the other outcomes. Its
      // client cannot know whether it ran, so none or one on the line are both right.
      fail("a set is on the line once at most",
           "set " + std::to_string(r.value) + " on the line " + std::to_string(times) + " times",
           index, r.sent_at, to);
    }
  }

  // The time from which the radio's answers count for this read: the radio's hearing of the
  // client's last set before it that was answered OK. One client's requests are answered in
  // the order it sent them, so a set ahead of the read in a pipeline counts too.
  TimePoint read_counts_from(std::size_t index) const {
    const Request& read = in_.history[index];
    for (std::size_t i = index; i-- > 0;) {
      const Request& r = in_.history[i];
      if (r.client != read.client || r.outcome != Outcome::ok || !r.answered_at) continue;
      if (r.meaning != Meaning::set_frequency && r.meaning != Meaning::to_vfo_a &&
          r.meaning != Meaning::to_vfo_b) {
        continue;
      }
      // Falls back to the time of the answer when the command was not found on the line.
      return heard_at(r).value_or(*r.answered_at);
    }
    // With no such set before the read, everything the radio told from the start of the run
    // counts.
    return TimePoint{};
  }

  // Any client's query may have brought the value, so all of the radio's answers in the window are
  // searched. With a set heard at 1200 ms and the read answered at 1500 ms, a matching answer
  // asked for at 1300 ms will do, one at 1100 ms will not.
  void check_read(std::size_t index) {
    const Request& r = in_.history[index];
    const TimePoint from = read_counts_from(index);
    if (!r.read_value) {
      fail("a read answers what the radio said", "the answer is no frequency: " + r.answer,
           index, from, *r.answered_at);
      return;
    }
    for (const SentAnswer& a : in_.answers) {
      // Answers are in the order they were asked for, so none after this one can count.
      if (a.asked_at > *r.answered_at) break;
      if (a.asked_at > from && told_frequency(a) == r.read_value) return;
    }
    fail("a read answers what the radio said",
         "read " + std::to_string(*r.read_value) + ", which the radio did not tell between " +
             std::to_string(run_ms(from)) + " and " + std::to_string(run_ms(*r.answered_at)) +
             " ms",
         index, from, *r.answered_at);
  }

  // The program let the line go at its end: a keyed transmitter was put back to receive first.
  // (Its last word is what counts: a radio that did not hear it is the radio's fault.)
  void check_left_receiving() {
    // Going backwards, the first TX or RX met is the last one sent. A run with neither passes.
    for (auto c = in_.heard.rbegin(); c != in_.heard.rend(); ++c) {
      if (c->text == "RX") return;
      if (c->text == "TX") {
        fail("the radio is left receiving", "the last of TX and RX on the line was TX",
             std::nullopt, c->at, in_.heard.back().at);
        return;
      }
    }
  }

  // Follows the radio's transmit state through the commands and reports each FN or MD heard while
  // it was on.
  void check_switches() {
    bool transmitting = false;
    TimePoint keyed_at{};
    for (const HeardCommand& c : in_.heard) {
      const bool switches = c.text.starts_with("FN") || c.text.starts_with("MD");
      if (switches && transmitting) {
        fail("nothing switches while another keys", c.text + " heard while transmitting",
             std::nullopt, keyed_at, c.at + std::chrono::milliseconds(1));
      }
      // Set only on the change from receive to transmit, so that a repeated TX does not move the
      // start. The state is updated after the test above, so a switch is judged by what held
      // before it.
      if (!transmitting && c.after.transmit) keyed_at = c.at;
      transmitting = c.after.transmit;
    }
  }

  // What a channel's line may hold besides the radio's answer: nothing, when its query went
  // unheard at least once (a silent spell); nothing or one of its own garbled answers, when
  // no good answer to it ever reached the line (lost or garbled every time it was asked: the
  // read-out keeps its last try as taken).
  bool may_hold(bool transmit_data, int channel, const std::string& line) const {
    char query[8];
    // Builds "MR1094" for the transmit half of channel 94, the text as it is heard without its
    // ";".
    std::snprintf(query, sizeof query, "MR%c0%02d", transmit_data ? '1' : '0', channel);
    // getline takes the newline but leaves the carriage return, so an empty entry is two quotes
    // and "\r".
    const bool empty = line == "\"\"\r";
    if (empty && std::any_of(in_.heard.begin(), in_.heard.end(), [&](const HeardCommand& c) {
          return c.ignored && c.text == query;
        })) {
      return true;
    }
    bool own_garble = false;
    for (const SentAnswer& a : in_.answers) {
      if (a.query != query) continue;
      // One good answer is enough to have filled the line properly, so nothing else is excused.
      if (!a.garbled) return false;
      own_garble = own_garble || line == "\"" + a.text + "\"\r";
    }
    // If no answer was ever sent, only an empty line passes.
    return empty || own_garble;
  }

  // A channel's write that came in a silent spell never reached the radio's memory.
  bool write_unheard(bool transmit_data, int channel) const {
    char write[8];
    // The prefix reaches through the channel number, as in "MW0 07", and leaves the data open.
    std::snprintf(write, sizeof write, "MW%c %02d", transmit_data ? '1' : '0', channel);
    return std::any_of(in_.heard.begin(), in_.heard.end(), [&](const HeardCommand& c) {
      return c.ignored && c.text.starts_with(write);
    });
  }

  void check_memory_file() {
    // A run without a memory file has nothing to compare.
    if (!in_.memory_file) return;
    const tq27sim::RadioModel& radio = in_.radio;
    std::istringstream got(*in_.memory_file);
    std::string differ;
    std::pair<TimePoint, TimePoint> shown{};
    int line = 0;
    for (int bank = 0; bank < 2; ++bank) {
      // The first bank has a line for every channel, the second only for the split channels; the
      // file must follow the same order.
      const int first = bank == 0 ? 0 : tq27sim::first_split_channel;
      for (int channel = first; channel < tq27sim::channel_count; ++channel) {
        ++line;
        const std::string want = "\"" + radio.memory_answer(bank == 1, channel) + "\"\r";
        std::string have;
        // A file that ends early is compared on to the end, so each absent line is reported unless
        // an unheard write excuses it.
        if (!std::getline(got, have)) have = "(missing)";
        if (have == want || may_hold(bank == 1, channel, have) ||
            write_unheard(bank == 1, channel)) {
          continue;
        }
        // The report's log covers the first differing channel only.
        if (differ.empty()) shown = exchanges_of(bank == 1, channel);
        // Once the text reaches 400 characters no more lines are added; being non-empty, it still
        // fails the check below.
        if (differ.size() < 400) {
          differ += " line " + std::to_string(line) + " " + have.substr(0, 40) + " for " +
                    want.substr(0, 40) + ";";
        }
      }
    }
    std::string rest;
    // The newline that ends the last line does not count as another line, since getline finds
    // nothing after it.
    if (std::getline(got, rest)) differ += " more lines than 110;";
    if (differ.empty()) return;
    fail("the memory file is the radio's memory", "PVN440.MEM differs:" + differ, std::nullopt,
         shown.first, shown.second);
  }

  // From the first question of this channel to a second after the last: the log that shows
  // how its line came to be.
  std::pair<TimePoint, TimePoint> exchanges_of(bool transmit_data, int channel) const {
    char query[8];
    std::snprintf(query, sizeof query, "MR%c0%02d", transmit_data ? '1' : '0', channel);
    // Stays empty when the channel was never asked for, and the report then leaves out the log.
    std::pair<TimePoint, TimePoint> span{};
    for (const HeardCommand& c : in_.heard) {
      if (c.text != query) continue;
      // A default TimePoint means "not found yet", so the start is set once, while the end moves
      // with each question.
      if (span.first == TimePoint{}) span.first = c.at - std::chrono::milliseconds(100);
      span.second = c.at + std::chrono::seconds(1);
    }
    return span;
  }

  const CheckInput& in_;
  CheckResult result_;
};

const char* outcome_name(Outcome o) {
  switch (o) {
    case Outcome::unanswered: return "unanswered";
    case Outcome::ok: return "ok";
    case Outcome::timed_out: return "timed out";
    case Outcome::refused: return "refused";
  }
  // Reached only by a value outside the enum.
  return "?";
}

std::string request_line(const Request& r) {
  std::ostringstream out;
  out << "  client " << r.client << " (" << (r.protocol == Protocol::rigctld ? "rigctld" : "flrig")
      << " " << r.role << ") at " << run_ms(r.sent_at) << " ms: " << r.text << " -> ";
  if (r.answered_at) {
    out << run_ms(*r.answered_at) << " ms: " << r.answer << " (" << outcome_name(r.outcome) << ")";
  } else {
    out << (r.client_left ? "(left)" : "(no answer)");
  }
  return out.str();
}

}  // namespace

// The Checker is a temporary, but its result is moved out before it goes.
CheckResult check_history(const CheckInput& input) { return Checker(input).run(); }

std::string violation_report(const CheckInput& input, const Violation& v) {
  std::ostringstream out;
  out << "broke \"" << v.rule << "\": " << v.detail << "\n";
  if (v.request) {
    const Request& broke = input.history[*v.request];
    out << " the client's requests to it:\n";
    std::vector<std::string> lines;
    // Takes the broken request and up to eleven before it from the same client, newest first; the
    // loop below prints them in the order sent.
    for (std::size_t i = *v.request + 1; i-- > 0 && lines.size() < 12;) {
      if (input.history[i].client == broke.client) lines.push_back(request_line(input.history[i]));
    }
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) out << *line << "\n";
  }
  // A violation tied to no request shows instead what all clients sent around its window.
  if (!v.request && v.to > v.from) {
    out << " the requests sent meanwhile:\n";
    std::size_t shown = 0;
    for (const Request& r : input.history) {
      // Requests from half a second before the window are included, as they may have caused what
      // was heard in it. `shown` counts only those that pass the time tests.
      if (r.sent_at + std::chrono::milliseconds(500) >= v.from && r.sent_at <= v.to &&
          ++shown <= 12) out << request_line(r) << "\n";
    }
  }
  if (v.to > v.from) {
    out << " the radio's log from " << run_ms(v.from) << " to " << run_ms(v.to) << " ms:\n";
    // Merges the two records by time. Entries at the same moment keep the order they were added
    // in, so a command stands above its answer.
    std::multimap<TimePoint, std::string> log;
    for (const HeardCommand& c : input.heard) {
      if (c.at >= v.from && c.at <= v.to) log.emplace(c.at, "heard " + c.text + ";");
    }
    for (const SentAnswer& a : input.answers) {
      if (a.asked_at >= v.from && a.asked_at <= v.to) {
        // An answer is placed at the time it was asked for, not when it went out.
        log.emplace(a.asked_at,
                    "answers " + a.text.substr(0, 40) + (a.garbled ? " (garbled)" : ""));
      }
    }
    std::size_t shown = 0;
    for (const auto& [at, text] : log) {
      // With 75 entries, 60 are printed and the last line says "15 more".
      if (++shown > most_log_lines) {
        out << "  ... " << log.size() - most_log_lines << " more\n";
        break;
      }
      out << "  " << run_ms(at) << " ms " << text << "\n";
    }
  }
  return out.str();
}

}  // namespace tq27::simulation
