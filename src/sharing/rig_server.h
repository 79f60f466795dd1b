#pragma once
// The network server: Hamlib's rigctld protocol for the programs beside tq27 (WSJT-X, fldigi,
// loggers), on the radio's one line. No threads: the program's waits serve the clients.
//  - During a pause of the radio's line (pause) the server reads requests, answers those it can
//    from what is known, queues the rest on the RadioLine, and sends; it puts nothing on the
//    line itself.
//  - At an exchange boundary the RadioLine carries out the queued work; while the program waits
//    for a key (serve_ready with the line free) that is at once.
// Each client's requests are answered in order, one at a time; the clients' work on the line
// is taken in the order it came, so every client gets its turn.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "link/radio_line.h"
#include "net/event_poll.h"
#include "net/tcp_connection.h"
#include "net/tcp_listener.h"
#include "sharing/request_handler.h"

namespace tq27 {

// A line longer than this closes its client: no request of the protocol comes near it.
inline constexpr std::size_t longest_request_line = 4096;
// Answers a client has not taken; beyond this it is not reading, and is let go.
inline constexpr std::size_t most_unsent_bytes = 64 * 1024;
// A request that has waited this long for the line gets the time-out answer.
inline constexpr std::chrono::milliseconds line_wait_limit{900};

class RigServer {
 public:
  using Clock = std::chrono::steady_clock;

  RigServer(TcpListener& listener, RadioLine& line, RequestHandler& handler);
  // Closes every client; work still queued for them is dropped from the line.
  ~RigServer();
  RigServer(const RigServer&) = delete;
  RigServer& operator=(const RigServer&) = delete;

  // Connections are taken from now on (until then they wait in the listener's backlog).
  void start();
  // Readable when something is ready for serve_ready.
  int wake_fd() const { return poll_.fd(); }
  // Serves what is ready, without waiting and without touching the radio's line.
  void serve_ready();
  // Serves what is ready and then, the line being free (a key wait), carries out the queued
  // work at once.
  void serve_with_line_free();
  // How long until the oldest request waiting for the line is given the time-out answer, at
  // least zero; nullopt when none waits. A key wait wakes then to answer it.
  std::optional<std::chrono::milliseconds> next_time_out() const;
  // The radio is gone (a failure report waits for its key): every client is closed, a request
  // waiting for the line answered with the time-out answer first, and from now on a new
  // connection is closed as soon as it is taken.
  void turn_away();
  // Sleeps `length` while serving the clients; on_interrupt runs when a signal cuts the wait
  // short (it may throw).
  void pause(std::chrono::microseconds length, const std::function<void()>& on_interrupt);

  std::size_t clients() const { return clients_.size(); }
  const std::string& address() const { return listener_.name(); }
  // Told whenever the number of clients changes.
  std::function<void(std::size_t clients)> on_clients_changed;

 private:
  struct Client {
    Client(std::uint64_t client_id, int fd, std::string peer)
        : id(client_id), connection(fd, std::move(peer)) {}
    std::uint64_t id;
    TcpConnection connection;
    bool waiting_for_line = false;  // its current request is queued on the line
    std::string waiting_request;
    Clock::time_point waiting_since;
    bool output_watched = false;
    bool input_ended = false;  // the client sent all it will; it goes once answered
  };

  void accept_clients();
  void read_from(Client& client);
  void answer_requests(Client& client);
  void queue_for_line(Client& client, std::string request);
  void send(Client& client, const Reply& reply);
  void time_out_waiting();
  void close_client(std::uint64_t id);
  void close_marked();
  Client* find(std::uint64_t id);

  TcpListener& listener_;
  RadioLine& line_;
  RequestHandler& handler_;
  EventPoll poll_;
  bool started_ = false;
  bool turning_away_ = false;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::unique_ptr<Client>> clients_;
  std::vector<std::uint64_t> to_close_;
  // The client whose request keyed the transmitter; it is put back to receive when that
  // client goes.
  std::uint64_t keyed_by_ = 0;
  // Queued work checks this before it runs, so that work of a server that has gone is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tq27
