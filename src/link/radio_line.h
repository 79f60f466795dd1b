#pragma once
// The radio's line for the whole run: the port the operator chose, the one RadioLink that every
// screen uses on it, and the work that others (network clients) have for the radio.
//
// A screen opens the line, makes its exchanges on the RadioLink it gets, and closes it, as it
// always has. When the line is held (tq27 serves the radio to other programs), it stays open
// from the greeting to the end: a screen's open only sets its stop bits and its close puts two
// back.
//
// One exchange at a time: the line is its link's sharing (LineSharing). Queued work is carried
// out at an exchange boundary only, that is just before a screen's next command line goes out
// (never inside a pause, never between a command and the take of its answer), or at once when
// the program waits for a key (run_queued). At a screen's boundary the work goes on only until
// one piece of it has used the line: the line carries about 29 frequency sets a second, and a
// screen's pace (the status display's poll, a read-out's channels) is not given over to clients
// that keep setting; the rest waits for the next boundary. Each piece of work makes its own
// exchanges on the same RadioLink. The pauses go to the PauseServer (the network server) once
// it serves.
//
// One kind of queued work goes sooner: sets the radio never answers (queue_set). In the settle
// of a screen's poll query ("IF;", "FA;", "FB;") or memory query ("MR0005;"), once the query's
// answer is whole in the receive buffer, such a set at the head of the queue goes out inside
// the rest of the pause, when its characters (character_time each) and set_margin fit in what
// is left. The bytes read
// to see the answer whole are kept for the screen's take, which sees what it would have seen
// anyway; the screen's own lines and pauses are as they were. That answer was asked before the
// set, so it is not kept as a recent answer, and what the set told of the function, split and
// transmitter stands over it (KnownStatus). A set that does not fit, or work that would ask the
// radio, waits for the boundary.
//
// Screens and queued work get the link as a RadioExchange: exchanges only. Opening, closing,
// the stop bits and letting go are the line's alone.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/line_sharing.h"
#include "link/radio_exchange.h"
#include "link/known_status.h"
#include "link/link_clock.h"
#include "link/radio_link.h"
#include "link/recent_answers.h"

namespace tq27 {

// One character on the radio's line (a start bit, the data bits and the stop bits: 11 bits at
// 4800 baud, 2292 us), rounded up.
inline constexpr std::chrono::microseconds character_time{
    character_time_at(radio_line_settings.stop_bits)};
// A set inside a pause is out this long before the pause ends: more than a USB adapter's 16 ms
// latency timer, so that the screen's next line never waits behind it.
inline constexpr std::chrono::milliseconds set_margin{20};

class RadioLine : private LineSharing {
 public:
  using Clock = std::chrono::steady_clock;
  // Work for the radio, carried out at a boundary with the open link.
  using LineWork = std::function<void(RadioExchange&)>;
  // The lines queued work sends when it only sets, as it would send them now.
  struct PlannedSets {
    // Each one the radio never answers (radio_never_answers); none: the work is no longer
    // wanted and is dropped.
    std::vector<std::string> lines;
    std::function<void()> starting;  // just before the first line: from here it runs to its end
    std::function<void()> sent;      // every line is out
  };
  // The sets the work would send now, from what is known; nullopt when it needs the radio's
  // answers after all (it then waits for the boundary).
  using SetPlan = std::function<std::optional<PlannedSets>()>;

  // pauses: who spends the link's pauses serving others (it outlives the line); nullptr: the
  // link sleeps them.
  explicit RadioLine(LinkHooks hooks = {}, PauseServer* pauses = nullptr);
  // Closes a held line; a transmitter that work keyed is put back to receive first.
  ~RadioLine() override;
  RadioLine(const RadioLine&) = delete;
  RadioLine& operator=(const RadioLine&) = delete;

  // The port question's answer, "COM1" or "COM2".
  void choose_port(std::string port_name) { port_name_ = std::move(port_name); }
  const std::string& port_name() const { return port_name_; }
  const LinkHooks& hooks() const { return hooks_; }

  // One screen's use of the line, from its open to its close (or the end of its scope).
  class Use {
   public:
    Use(Use&& other) noexcept : line_(other.line_) { other.line_ = nullptr; }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    Use& operator=(Use&&) = delete;
    ~Use() { close(); }
    RadioExchange& link() { return line_->link_; }
    // Closes the link, or puts a held line's two stop bits back; never throws.
    void close() noexcept;

   private:
    friend class RadioLine;
    explicit Use(RadioLine* line) : line_(line) {}
    RadioLine* line_;
  };

  // Opens the link on the chosen port with these stop bits; a held line is already open and
  // only gets the stop bits. The faults are RadioLink::open's.
  [[nodiscard]] Use open(int stop_bits);

  // From now on the link stays open until the line is destroyed (or let_go); opens it now with
  // two stop bits when it is not open.
  void hold();
  bool held() const { return held_; }
  // Ends the hold, drops the queued work and closes the link: "RX;" first when the transmitter
  // was keyed by "TX;". The one place the line is let go (the destructor comes here too).
  // Never throws.
  void let_go() noexcept;

  // Work for the radio; carried out at the next boundary, in the order queued.
  void queue(LineWork work);
  // Work that only sets: at a boundary it is `work`, as any other; inside a poll's pause the
  // lines `plan` gives, when they fit.
  void queue_set(LineWork work, SetPlan plan);
  // Carries out what is queued now, when the link is open and no exchange is under way (a key
  // wait); does nothing otherwise. Work queued meanwhile waits for the next boundary. The
  // work's faults are the link's and pass out of here. True when it carried out any work.
  bool run_queued();
  bool work_waiting() const { return !queued_.empty(); }

  // The latest answer to a screen's query ("IF;", "FA;", "FB;": the status display's poll) that
  // began with the query's letters and ended with ";", taken no longer than max_age ago, and
  // with no set sent since then (it may have changed what the answer tells), or queued work's
  // own answer to it no older than servers_answer_age; nullopt otherwise (RecentAnswers).
  std::optional<RadioAnswer> recent_answer(std::string_view query,
                                           Clock::duration max_age) const;
  // Until when recent_answer gives the answer it gives now, so long as known_changes stays as
  // it is; nullopt when it gives none.
  std::optional<Clock::time_point> recent_answer_until(std::string_view query,
                                                       Clock::duration max_age) const {
    return answers_.latest_answer_until(query, max_age, now());
  }
  // When the answer recent_answer gives was taken; nullopt when it gives none.
  std::optional<Clock::time_point> recent_answer_at(std::string_view query,
                                                    Clock::duration max_age) const {
    return answers_.latest_answer_at(query, max_age, now());
  }
  // While queued work runs: the answer to a query that earlier work of this boundary asked,
  // with no other command line sent since.
  std::optional<RadioAnswer> answer_at_this_boundary(std::string_view query) const;
  // Which VFO (or memory) the radio is on, from the latest status answer or "FN" command no
  // older than max_age (KnownStatus); forgotten at a new opening and when the line is let go.
  std::optional<RadioFunction> known_function(Clock::duration max_age) const {
    return known_.function(max_age, now());
  }
  // Until when known_function gives what it gives now, so long as known_changes stays as it is;
  // nullopt when it gives none.
  std::optional<Clock::time_point> known_function_until(Clock::duration max_age) const {
    return known_.function_until(max_age, now());
  }
  // The mode digit last seen or set on a VFO (KnownStatus), at any age.
  std::optional<char> known_mode(RadioFunction vfo) const { return known_.mode_on(vfo); }
  // True while "TX;" was the last of "TX;" and "RX;" to go out.
  bool transmitting() const { return transmitting_; }
  // How many "TX;" lines went out: work that raised it keyed the transmitter (again).
  std::uint64_t times_keyed() const { return times_keyed_; }
  // Counts every change of what the reads above tell, but for their answers ageing: a line
  // sent, an answer taken, queued work beginning or ending (answer_at_this_boundary), the line
  // opened or let go. While it stands, what they told stands until the time they give.
  std::uint64_t known_changes() const { return known_changes_; }
  // The line's clock: the hooks' (a test's), the program's loop's, or the monotonic clock.
  Clock::time_point now() const { return link_time(hooks_.now, hooks_.loop); }

 private:
  // The link's sharing: the boundary, the pauses, the answers.
  void before_line(std::string_view text) override;
  bool pause(std::chrono::microseconds length,
             const std::function<void()>& on_interrupt) override;
  bool settle_pause(std::chrono::microseconds length,
                    const std::function<void()>& on_interrupt) override;
  void after_answer(std::string_view text, const RadioAnswer& answer) override;
  void release_use() noexcept;
  // Each a change of what is known (known_changes).
  void forget_known();
  void set_running_work(bool runs);
  // Queued sets inside the settle of the screen's poll query (settle_pause).
  enum class InPause { sent, dropped, waits };
  bool set_at_front() const;
  bool answer_is_whole(std::string_view query);
  InPause send_set_inside(Clock::time_point pause_end);
  // Tells the clients of the sets sent in this pause that are off the line by `at`.
  void answer_sets_out(Clock::time_point at);
  // Carries out queued work as run_queued does; with only_one_exchange, stops after the first
  // piece of work that sent a line.
  bool run_work(bool only_one_exchange);

  LinkHooks hooks_;
  PauseServer* pauses_;
  RadioLink link_;
  std::string port_name_;
  bool held_ = false;
  bool in_use_ = false;
  bool running_work_ = false;
  bool transmitting_ = false;
  std::uint64_t times_keyed_ = 0;
  std::uint64_t lines_by_work_ = 0;
  std::uint64_t known_changes_ = 0;
  struct Queued {
    LineWork work;
    SetPlan plan;  // empty: not a set
  };
  std::deque<Queued> queued_;
  std::string settle_query_;  // the screen's query whose settle comes next
  std::optional<Clock::time_point> whole_at_;  // when its answer was seen whole in the pause
  bool set_in_pause_ = false;  // a set went out while the screen's answer waited
  Clock::time_point sets_out_at_{};  // when the sets written in this pause are off the line
  struct SetToAnswer {
    Clock::time_point out_at;
    std::function<void()> sent;
  };
  std::deque<SetToAnswer> sets_to_answer_;  // sent in this pause, their clients not yet told
  RecentAnswers answers_;
  KnownStatus known_;
};

}  // namespace tq27
