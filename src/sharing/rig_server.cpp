#include "sharing/rig_server.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "link/messages.h"

namespace tq27 {
namespace {

constexpr std::uint64_t listener_tag = 0;

timespec timespec_of(std::chrono::nanoseconds length) {
  timespec out{};
  out.tv_sec = static_cast<time_t>(length.count() / 1000000000);
  out.tv_nsec = static_cast<long>(length.count() % 1000000000);
  return out;
}

}  // namespace

RigServer::RigServer(TcpListener& listener, RadioLine& line, RequestHandler& handler)
    : listener_(listener), line_(line), handler_(handler) {}

RigServer::~RigServer() { *alive_ = false; }

void RigServer::start() {
  if (started_) return;
  poll_.watch(listener_.fd(), listener_tag);
  started_ = true;
}

RigServer::Client* RigServer::find(std::uint64_t id) {
  const auto found = clients_.find(id);
  return found == clients_.end() ? nullptr : found->second.get();
}

void RigServer::serve_ready() {
  for (const std::uint64_t tag : poll_.ready(0)) {
    if (tag == listener_tag) {
      accept_clients();
      continue;
    }
    Client* client = find(tag);
    if (client == nullptr) continue;
    read_from(*client);
    if (client->connection.has_output() && !client->connection.flush()) close_client(tag);
  }
  time_out_waiting();
  close_marked();
  // Only clients with answers still to send are watched for room to send.
  for (auto& [id, client] : clients_) {
    if (client->input_ended) continue;
    const bool want_output = client->connection.has_output();
    if (want_output != client->output_watched) {
      poll_.change(client->connection.fd(), id, want_output);
      client->output_watched = want_output;
    }
  }
}

void RigServer::serve_with_line_free() {
  serve_ready();
  // An answer lets its client's next request in, which may need the line again.
  while (line_.run_queued()) serve_ready();
}

std::optional<std::chrono::milliseconds> RigServer::next_time_out() const {
  std::optional<Clock::time_point> oldest;
  for (const auto& [id, client] : clients_) {
    if (client->waiting_for_line && (!oldest || client->waiting_since < *oldest)) {
      oldest = client->waiting_since;
    }
  }
  if (!oldest) return std::nullopt;
  // Rounded up, so that the wait ends after the limit rather than just before it.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*oldest + line_wait_limit -
                                                                   Clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

void RigServer::turn_away() {
  turning_away_ = true;
  for (auto& [id, client] : clients_) {
    if (client->waiting_for_line) {
      client->waiting_for_line = false;
      send(*client, handler_.timed_out(client->waiting_request));
    }
    close_client(id);
  }
  close_marked();
}

void RigServer::pause(std::chrono::microseconds length,
                      const std::function<void()>& on_interrupt) {
  const auto deadline = Clock::now() + length;
  for (;;) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    pollfd wake{poll_.fd(), POLLIN, 0};
    const timespec wait = timespec_of(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
    const int ready = ::ppoll(&wake, 1, &wait, nullptr);
    if (ready < 0 && errno == EINTR) {
      if (on_interrupt) on_interrupt();
      continue;
    }
    // Also when the time is up: requests that waited too long get their answer.
    serve_ready();
  }
}

void RigServer::accept_clients() {
  std::size_t before = clients_.size();
  while (auto accepted = listener_.accept_one()) {
    if (turning_away_) {
      ::close(accepted->fd);
      continue;
    }
    const std::uint64_t id = next_id_++;
    auto client = std::make_unique<Client>(id, accepted->fd, std::move(accepted->peer));
    try {
      poll_.watch(client->connection.fd(), id);
    } catch (const NetError&) {
      continue;  // the connection closes with its object
    }
    clients_.emplace(id, std::move(client));
  }
  if (clients_.size() != before && on_clients_changed) on_clients_changed(clients_.size());
}

void RigServer::read_from(Client& client) {
  if (client.input_ended) return;
  if (!client.connection.receive()) {
    // A client that ends its side after its requests ("printf f | nc") still gets its answers.
    // Nothing more will come: it is no longer watched (an ended input is always ready).
    client.input_ended = true;
    poll_.forget(client.connection.fd());
  }
  answer_requests(client);
  if (client.connection.partial_size() > longest_request_line) close_client(client.id);
}

void RigServer::answer_requests(Client& client) {
  while (!client.waiting_for_line) {
    std::optional<std::string> request = client.connection.next_line();
    if (!request) {
      if (client.input_ended) close_client(client.id);
      return;
    }
    if (request->size() > longest_request_line) {
      close_client(client.id);
      return;
    }
    std::optional<Reply> reply = handler_.answer_now(*request, line_);
    if (!reply) {
      queue_for_line(client, std::move(*request));
      return;
    }
    send(client, *reply);
    if (reply->close_client) {
      close_client(client.id);
      return;
    }
  }
}

void RigServer::queue_for_line(Client& client, std::string request) {
  client.waiting_for_line = true;
  client.waiting_request = request;
  client.waiting_since = Clock::now();
  const std::uint64_t id = client.id;
  line_.queue([this, alive = alive_, id, request = std::move(request)](RadioExchange& link) {
    if (!*alive) return;
    Client* waiting = find(id);
    // Gone, or already given the time-out answer.
    if (waiting == nullptr || !waiting->waiting_for_line) return;
    const bool was_transmitting = line_.transmitting();
    const Reply reply = handler_.answer_with_line(request, link);
    if (!was_transmitting && line_.transmitting()) keyed_by_ = id;
    if (!line_.transmitting()) keyed_by_ = 0;
    waiting = find(id);
    if (waiting == nullptr) return;
    waiting->waiting_for_line = false;
    send(*waiting, reply);
    if (reply.close_client) {
      close_client(id);
      return;
    }
    // Its next requests, now that this one is answered.
    answer_requests(*waiting);
  });
}

void RigServer::send(Client& client, const Reply& reply) {
  if (!client.connection.send(reply.bytes) ||
      client.connection.output_size() > most_unsent_bytes) {
    close_client(client.id);
  }
}

void RigServer::time_out_waiting() {
  const auto now = Clock::now();
  for (auto& [id, client] : clients_) {
    if (!client->waiting_for_line || now - client->waiting_since < line_wait_limit) continue;
    client->waiting_for_line = false;
    send(*client, handler_.timed_out(client->waiting_request));
    answer_requests(*client);
  }
}

void RigServer::close_client(std::uint64_t id) {
  if (find(id) == nullptr) return;
  for (const std::uint64_t marked : to_close_) {
    if (marked == id) return;
  }
  to_close_.push_back(id);
}

void RigServer::close_marked() {
  if (to_close_.empty()) return;
  for (const std::uint64_t id : to_close_) {
    const auto found = clients_.find(id);
    if (found == clients_.end()) continue;
    poll_.forget(found->second->connection.fd());
    found->second->connection.flush();
    clients_.erase(found);
    if (keyed_by_ == id) {
      // A client that keyed the transmitter and went: the radio goes back to receive at the
      // next boundary.
      keyed_by_ = 0;
      line_.queue([this, alive = alive_](RadioExchange& link) {
        if (*alive && line_.transmitting()) link.send_line(command::receive);
      });
    }
  }
  to_close_.clear();
  if (on_clients_changed) on_clients_changed(clients_.size());
}

}  // namespace tq27
