#pragma once
// The network server on the radio's one line, for the programs beside tq27 (WSJT-X, fldigi,
// loggers). It serves one or more listeners, each with its own protocol; the trust rules below
// hold across all their clients. No threads: the program's waits serve the clients, and every
// wait is the program's one EventLoop (base/event_loop.h), where the server's deadlines are
// timers (a waiting request's line_wait_limit, an unfinished request's limit, a keyed client's
// idle release, the listener's rest) that fire in whichever wait they fall.
//  - During a pause of the radio's line (pause: the loop run to the pause's end, the server's
//    descriptor watched) the server reads requests, answers those it can from what is known,
//    queues the rest on the RadioLine, and sends; it puts nothing on the line itself.
//  - Each request is read once by its protocol and looked at once from what is known (the
//    protocol's first_look): answered there, or queued on the RadioLine. At an exchange
//    boundary the RadioLine carries out the queued work, answered then with the line; while the
//    program waits for a key (serve_with_line_free) that is at once. A request that only sets
//    is queued as a set with the plan its look made, which the line may send inside a poll's
//    pause instead; the plan is made again there only when it no longer holds.
//  - While the program waits for a key and nothing is queued, the status queries clients read
//    lately are asked again before their answers age out (FreshReads), one exchange a serve,
//    so that the next read is answered at once; never at a screen's boundary.
//
// What a client can rely on:
//  - Every request gets exactly one answer, and a client's answers go out in the order it sent
//    its requests: one request of a client is in hand at a time, and while it is, the client is
//    not read (TCP holds what it writes ahead).
//  - A request that waited line_wait_limit for the line and has not started gets the time-out
//    answer, and its work is dropped: it is never carried out. Once its exchange has started it
//    runs to its end and gets its own answer.
//  - The transmitter belongs to the client whose request keyed it last. It is put back to
//    receive ("RX;") when that client goes, or has sent nothing for keyed_idle_limit; another
//    client's leaving or reading changes nothing.
//  - A request begun and not finished within unfinished_request_limit of its first byte lets
//    its client go, however slowly its bytes come: one byte a second holds nothing for long.
//    A connection with nothing begun may stay idle for as long as it likes.
//  - At most client_limit() clients at once. Beyond it a new connection takes the place of the
//    one least like a working client: an unfinished request's, the oldest first, then the one
//    silent longest; never one whose request is in hand, nor the transmitter's owner. So
//    connections that only hold a place never shut a working client out.
//  - With no descriptor left, a new connection is closed at once and the listener rests until a
//    client has gone or listener_rest has passed.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/event_loop.h"
#include "link/radio_line.h"
#include "net/event_poll.h"
#include "net/tcp_connection.h"
#include "net/tcp_listener.h"
#include "sharing/client_protocol.h"
#include "sharing/fresh_reads.h"

namespace tq27 {

// A client's request that has waited this long for the line without starting gets the
// time-out answer and is never carried out. The clients are told a time-out a little longer
// than this (rigctl's "timeout=", client_timeout), so they hear the answer before they give up.
inline constexpr std::chrono::milliseconds line_wait_limit{900};
// Answers a client has not taken; beyond this it is not reading, and is let go.
inline constexpr std::size_t most_unsent_bytes = 64 * 1024;
// A client that keyed the transmitter and has sent nothing for this long is put back to
// receive: a program that hung must not leave the radio transmitting.
inline constexpr std::chrono::seconds keyed_idle_limit{30};
// A key wait's turn at the queued work: beyond it the keys are looked at before the rest.
inline constexpr std::chrono::milliseconds free_line_turn{500};
// Out of descriptors, the listener is not watched for this long (or until a client goes).
inline constexpr std::chrono::milliseconds listener_rest{1000};
// A request's bytes must all have come this long after its first (nginx's
// client_header_timeout, Apache's RequestReadTimeout, for the body too).
inline constexpr std::chrono::seconds unfinished_request_limit{30};
// The most clients served at once, and the descriptors kept free of them for the program's
// own files (the radio's port, its lock, the memory file and its backup) when the process may
// open few (`ulimit -n`).
inline constexpr std::size_t most_clients = 100;
inline constexpr std::size_t descriptors_kept = 64;
// most_clients, or fewer when the process may open too few descriptors for them.
std::size_t client_limit();

class SharingServer {
 public:
  using Clock = std::chrono::steady_clock;

  // The server's descriptors, its deadlines (timers) and its clock are the loop's, which
  // outlives it.
  SharingServer(RadioLine& line, EventLoop& loop);
  // Closes every client; work still queued for them is dropped from the line.
  ~SharingServer();
  SharingServer(const SharingServer&) = delete;
  SharingServer& operator=(const SharingServer&) = delete;

  // A listener whose clients speak `protocol`; both are the caller's and outlive the server,
  // which tells the protocol where to note its reads (ClientProtocol::tell_reads_to).
  // Taken in at start (until then connections wait in the listener's backlog). The line's
  // trace names a client by `protocol_name` and its address ("rigctld 127.0.0.1:51234").
  void add_listener(TcpListener& listener, ClientProtocol& protocol,
                    std::string protocol_name = "client");
  void start();
  // Readable when something is ready for serve_ready, and while work waits for the line: a
  // key wait that watches it carries out a request taken in during a screen's last exchange
  // at once. (The pauses wait only for the clients.)
  int wake_fd() const { return wake_.fd(); }
  // Serves what is ready, without waiting and without touching the radio's line; also answers
  // the requests whose time is up.
  void serve_ready();
  // Serves what is ready and then, the line being free (a key wait), carries out the queued
  // work at once, and the work its answers let in, until none is left or free_line_turn has
  // passed; work left makes wake_fd readable at once, so the key wait looks at the keys and
  // comes back. With no work at all, asks the radio again one query that clients read and
  // whose answer is due for a refresh (at most one exchange, so a key waits no longer); then
  // sets the timer of the next refresh, which ends the key wait that follows.
  void serve_with_line_free();
  // The loop run for `length`, the server's descriptor watched for its length: the clients are
  // served as it gets ready and as the server's timers fire, and after every wait (tidy);
  // on_interrupt runs when a signal cuts the wait short (it may throw). Comes back early once
  // come_back (may be empty) is true after a turn: work the line may carry out inside its
  // pause was queued. (A key wait is the loop's turn too, watching wake_fd; the console serves
  // after it, serve_with_line_free.)
  void pause(std::chrono::microseconds length, const std::function<void()>& on_interrupt,
             const std::function<bool()>& come_back = {});
  // The nearest of the server's timers: the oldest waiting request's time-out, an unfinished
  // request's limit, a keyed client's idle release, the end of the listener's rest, and after
  // a serve with the line free the next refresh. A key wait that watches wake_fd wakes by
  // then too, and serves. nullopt when nothing waits on time.
  std::optional<Clock::time_point> next_deadline() const;
  // The radio is gone (a failure report waits for its key): every request in hand or read
  // ahead gets the time-out answer at once, queued work is dropped, the clients are closed
  // once their answers are out, and from now on every new connection is closed at once.
  void radio_gone();

  std::size_t clients() const { return clients_.size(); }
  // Clients whose request waits for the line.
  std::size_t requests_waiting() const;
  // The first listener's address ("127.0.0.1:4532").
  const std::string& address() const;
  // Told whenever the number of clients changes.
  std::function<void(std::size_t clients)> on_clients_changed;

 private:
  struct Waiting {
    ClientRequestPtr request;  // as its protocol read it, once
    // A request that only sets: its plan, made when it was queued, and made again at a pause
    // only when it no longer holds (ClientProtocol::plan_holds).
    std::optional<PlannedRequest> plan;
    Clock::time_point since;
    std::uint64_t ticket;
    bool started = false;  // its exchange is on the line: it runs to its end
  };
  struct Client {
    Client(std::uint64_t client_id, int fd, std::string peer, ClientProtocol& client_protocol,
           const std::string& protocol_name, SharingServer& server)
        : id(client_id),
          who(protocol_name + " " + peer),
          connection(fd, std::move(peer)),
          protocol(client_protocol),
          line_wait(server.loop_, [&server] { server.changed(); server.time_out_waiting(); }),
          unfinished(server.loop_, [&server] { server.changed(); server.let_go_unfinished(); }) {}
    std::uint64_t id;
    std::string who;  // for the line's trace: "rigctld 127.0.0.1:51234"
    TcpConnection connection;
    ClientProtocol& protocol;
    std::optional<Waiting> waiting;  // its request queued on the line
    Clock::time_point last_heard;
    // When the first byte of a request not yet whole came (nullopt: nothing begun, or its
    // request is in hand).
    std::optional<Clock::time_point> unfinished_since;
    bool watched_for_input = true;
    bool watched_for_output = false;
    bool input_ended = false;  // the client sent all it will; it goes once answered
    bool finishing = false;    // it goes once its answers are out
    bool dropped = false;      // it goes at the end of this serve
    // Its waiting request's line_wait_limit, its unfinished request's limit (update_watch
    // sets them from the two above).
    Timer line_wait;
    Timer unfinished;
  };
  struct Listening {
    TcpListener& listener;
    ClientProtocol& protocol;
    std::string protocol_name;
    bool watched = false;
  };

  Clock::time_point now() const { return loop_.now(); }
  // What a readable poll_ brings: connections, requests, room to send.
  void take_ready();
  // After every serve: the clients done with go, the watches and the keyed client's timer
  // follow what the serve changed, and wake_fd tells of work waiting.
  void tidy();
  // After every wait of the loop: tidy, unless nothing has changed since the last (a tick of
  // the line's wait for an answer, no client stirring).
  void tidy_if_changed();
  // Something the next tidy follows: a descriptor was ready, a timer fired, the line ran the
  // server's work.
  void changed() { ++changes_; }
  // The keyed client's idle release, from its last request's time; none while not keyed.
  void watch_keyed_idle();
  // The client's protocol, told whether another keys the transmitter, for a call on its behalf.
  ClientProtocol& protocol_for(Client& client);
  void accept_clients(Listening& listening);
  void read_from(Client& client);
  void answer_requests(Client& client);
  void queue_for_line(Client& client, ClientRequestPtr request,
                      std::optional<PlannedRequest> plan);
  // The client whose request this ticket is, still waiting for it; nullptr: the work is dropped.
  Client* waiting_for(std::uint64_t id, std::uint64_t ticket);
  void carry_out(std::uint64_t id, std::uint64_t ticket, RadioExchange& link);
  // The sets of a request that only sets, for the line to send inside a pause: its kept plan,
  // or the plan made again when something it was made from has changed.
  std::optional<RadioLine::PlannedSets> planned_sets(std::uint64_t id, std::uint64_t ticket);
  // The request's work is done: its answer goes out and its client's next request comes in.
  void answered(std::uint64_t id, const std::string& who, const ClientAnswer& answer,
                std::uint64_t keyed_before);
  void send(Client& client, const ClientAnswer& answer);
  void time_out_waiting();
  void let_go_unfinished();
  // Closes the client least like a working one, to make room; false when none may go.
  bool make_room(std::uint64_t newcomer);
  void release_idle_transmitter();
  void watch_listeners();
  void update_watch(Client& client);
  void close_client(std::uint64_t id);
  void close_marked();
  void put_back_to_receive();
  // One refresh exchange of the query FreshReads finds due, when no work waits.
  void refresh_reads();
  // The refresh timer at the time the next read's answer falls due (none: no client reads).
  void set_refresh_timer();
  FreshReads::AnswerAt answer_at() const;
  LineTrace* trace() const { return line_.hooks().trace; }
  Client* find(std::uint64_t id);

  RadioLine& line_;
  EventLoop& loop_;
  EventLoop::StepId tidy_step_ = 0;
  // What the last tidy followed: the count of changes, and the line's state it looked at.
  struct Tidied {
    std::uint64_t changes = 0;
    bool work_waiting = false;
    bool transmitting = false;
    std::uint64_t times_keyed = 0;
    bool operator==(const Tidied&) const = default;
  };
  Tidied tidied() const;
  std::uint64_t changes_ = 1;
  std::optional<Tidied> last_tidied_;
  EventPoll poll_;  // the listeners and the clients
  EventPoll wake_;  // poll_, and a nudge while work waits for the line
  std::vector<Listening> listeners_;
  bool started_ = false;
  bool radio_gone_ = false;
  std::optional<Clock::time_point> listeners_rest_until_;
  Timer listener_rest_{loop_, [this] {
    changed();
    watch_listeners();
  }};
  std::uint64_t next_id_ = 1;
  std::uint64_t next_ticket_ = 1;
  std::map<std::uint64_t, std::unique_ptr<Client>> clients_;
  std::vector<std::uint64_t> to_close_;
  // The client whose request keyed the transmitter last.
  std::uint64_t keyed_by_ = 0;
  std::string keyed_by_who_;  // its name in the line's trace, which "RX;" is put down to
  Timer keyed_idle_{loop_, [this] {
    changed();
    release_idle_transmitter();
  }};
  FreshReads reads_;
  // It only ends the key wait's turn: the console serves after it (serve_with_line_free). Not
  // kept in the line's pauses, where the line is not free.
  Timer refresh_{loop_, [] {}};
  // True while serve_with_line_free runs its own refresh; the refresh's work does nothing
  // anywhere else (a screen's boundary, had the line not run it at once).
  bool refreshing_ = false;
  // Queued work checks this before it runs, so that work of a server that has gone is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tq27
