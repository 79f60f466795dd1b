#include "sharing/sharing_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <utility>

#include "link/line_trace.h"
#include "link/radio_commands.h"
#include "sharing/line_accesses.h"

namespace tq27 {
namespace {

// Listeners are told apart from clients (numbered from 1) by the tag's top bit.
constexpr std::uint64_t listener_tag = std::uint64_t{1} << 63;

}  // namespace

std::size_t client_limit() {
  rlimit descriptors{};
  if (::getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur == RLIM_INFINITY) {
    return most_clients;
  }
  const auto open_at_most = static_cast<std::size_t>(descriptors.rlim_cur);
  if (open_at_most <= descriptors_kept) return 1;
  return std::min(most_clients, open_at_most - descriptors_kept);
}

SharingServer::SharingServer(RadioLine& line, EventLoop& loop)
    : line_(line), loop_(loop), reads_([this] { return now(); }) {
  wake_.watch(poll_.fd(), 0);
  tidy_step_ = loop_.after_each_wait([this] { tidy_if_changed(); });
}

SharingServer::~SharingServer() {
  *alive_ = false;
  loop_.forget_step(tidy_step_);
}

void SharingServer::add_listener(TcpListener& listener, ClientProtocol& protocol,
                                 std::string protocol_name) {
  listeners_.push_back({listener, protocol, std::move(protocol_name)});
  protocol.tell_reads_to(reads_);
  changed();
  watch_listeners();
}

void SharingServer::start() {
  started_ = true;
  changed();
  watch_listeners();
}

const std::string& SharingServer::address() const {
  static const std::string none;
  return listeners_.empty() ? none : listeners_.front().listener.name();
}

ClientProtocol& SharingServer::protocol_for(Client& client) {
  client.protocol.another_client_keys(line_.transmitting() && keyed_by_ != client.id);
  return client.protocol;
}

SharingServer::Client* SharingServer::find(std::uint64_t id) {
  const auto found = clients_.find(id);
  return found == clients_.end() ? nullptr : found->second.get();
}

void SharingServer::serve_ready() {
  take_ready();
  time_out_waiting();
  let_go_unfinished();
  release_idle_transmitter();
  tidy();
}

void SharingServer::take_ready() {
  changed();
  for (const EventPoll::Ready& ready : poll_.ready(0)) {
    if ((ready.tag & listener_tag) != 0) {
      const std::size_t index = ready.tag & ~listener_tag;
      if (index < listeners_.size()) accept_clients(listeners_[index]);
      continue;
    }
    Client* client = find(ready.tag);
    if (client == nullptr) continue;
    if (ready.failed) {
      close_client(client->id);
      continue;
    }
    if (client->watched_for_input) read_from(*client);
    if (client->connection.has_output() && !client->connection.flush()) close_client(client->id);
  }
}

SharingServer::Tidied SharingServer::tidied() const {
  return {changes_, line_.work_waiting(), line_.transmitting(), line_.times_keyed()};
}

void SharingServer::tidy_if_changed() {
  if (last_tidied_ == tidied()) return;
  tidy();
}

void SharingServer::tidy() {
  wake_.ready(0);  // takes back the nudge; poll_ tells for itself
  for (auto& [id, client] : clients_) {
    if (client->finishing && !client->connection.has_output()) close_client(id);
  }
  close_marked();
  watch_listeners();
  for (auto& [id, client] : clients_) update_watch(*client);
  watch_keyed_idle();
  if (line_.work_waiting() && !radio_gone_) wake_.nudge();
  last_tidied_ = tidied();
}

void SharingServer::serve_with_line_free() {
  refresh_.cancel();
  serve_ready();
  const auto turn_ends = now() + free_line_turn;
  bool worked = false;
  // An answer lets its client's next request in, which may need the line again.
  while (line_.run_queued()) {
    worked = true;
    serve_ready();
    if (now() >= turn_ends) break;
  }
  // The clients' work had the line this time; a refresh waits for a serve without it.
  if (!worked) refresh_reads();
  set_refresh_timer();
}

void SharingServer::set_refresh_timer() {
  const std::optional<Clock::time_point> due =
      radio_gone_ ? std::nullopt : reads_.next_due(answer_at());
  if (!due) return refresh_.cancel();
  // From now in whole milliseconds, as a key wait counts its time: it does not wake a little
  // early and again at once. One past due leaves the key wait only a look at the keys.
  const auto at = now();
  refresh_.set(*due <= at ? *due : at + std::chrono::ceil<std::chrono::milliseconds>(*due - at));
}

FreshReads::AnswerAt SharingServer::answer_at() const {
  return [this](std::string_view query) {
    return line_.recent_answer_at(query, known_answer_age);
  };
}

void SharingServer::refresh_reads() {
  if (radio_gone_ || line_.work_waiting()) return;
  const std::optional<std::string> query = reads_.due(answer_at());
  if (!query) return;
  line_.queue([this, alive = alive_, query = *query](RadioExchange& link) {
    if (!*alive || !refreshing_) return;
    const TraceCause cause(trace(), "refresh");
    ask_radio(link, query);
    // A whole answer is kept (RecentAnswers); anything else forgot what was kept.
    reads_.refreshed(line_.recent_answer(query, known_answer_age).has_value());
  });
  refreshing_ = true;
  try {
    line_.run_queued();
  } catch (...) {
    refreshing_ = false;
    throw;
  }
  refreshing_ = false;
  // Requests read during the refresh's pauses.
  serve_ready();
}

void SharingServer::pause(std::chrono::microseconds length,
                          const std::function<void()>& on_interrupt,
                          const std::function<bool()>& come_back) {
  // Every wait ends in a serve (tidy), also when its time is up: requests that waited too long
  // got their answer from their timer. (Looked at first: a pause is a tick of the line's wait.)
  if (refresh_.at()) refresh_.cancel();
  loop_.watch(poll_.fd(), [this] { take_ready(); });
  try {
    loop_.run_until(now() + length, on_interrupt, come_back);
  } catch (...) {
    loop_.forget(poll_.fd());
    throw;
  }
  loop_.forget(poll_.fd());
}

std::size_t SharingServer::requests_waiting() const {
  return static_cast<std::size_t>(std::count_if(clients_.begin(), clients_.end(),
                                                [](const auto& entry) {
                                                  return entry.second->waiting.has_value();
                                                }));
}

std::optional<SharingServer::Clock::time_point> SharingServer::next_deadline() const {
  std::optional<Clock::time_point> next;
  const auto consider = [&next](std::optional<Clock::time_point> at) {
    if (at && (!next || *at < *next)) next = at;
  };
  for (const auto& [id, client] : clients_) {
    // A request whose exchange has started runs to its end: its time-out no longer counts.
    if (client->waiting && !client->waiting->started) consider(client->line_wait.at());
    consider(client->unfinished.at());
  }
  consider(keyed_idle_.at());
  consider(listener_rest_.at());
  consider(refresh_.at());
  return next;
}

void SharingServer::radio_gone() {
  radio_gone_ = true;
  refresh_.cancel();
  changed();
  for (auto& [id, client] : clients_) {
    if (client->waiting) {
      const ClientRequestPtr request = std::move(client->waiting->request);
      client->waiting.reset();
      send(*client, client->protocol.timed_out(*request));
    }
    // What it wrote ahead would wait for a radio that is not there.
    while (const ClientRequestPtr request =
               client->protocol.take_request(client->connection.received())) {
      if (client->dropped) break;
      send(*client, client->protocol.timed_out(*request));
    }
    close_client(id);
  }
  close_marked();
}

void SharingServer::accept_clients(Listening& listening) {
  const std::size_t before = clients_.size();
  while (auto accepted = listening.listener.accept_one()) {
    if (radio_gone_) {
      TcpConnection refused(accepted->fd, std::move(accepted->peer));
      continue;
    }
    const std::uint64_t id = next_id_++;
    auto client = std::make_unique<Client>(id, accepted->fd, std::move(accepted->peer),
                                           listening.protocol, listening.protocol_name, *this);
    client->last_heard = now();
    try {
      poll_.watch(client->connection.fd(), id);
    } catch (const NetError&) {
      continue;  // the connection closes with its object
    }
    clients_.emplace(id, std::move(client));
    if (clients_.size() > client_limit() && !make_room(id)) close_client(id);
    close_marked();
  }
  if (listening.listener.out_of_descriptors()) {
    // The connection was refused; until a descriptor is free the listener would only wake
    // for the next one.
    listeners_rest_until_ = now() + listener_rest;
    watch_listeners();
  }
  if (clients_.size() != before && on_clients_changed) on_clients_changed(clients_.size());
}

void SharingServer::read_from(Client& client) {
  if (client.input_ended) return;
  const std::size_t had = client.connection.received().size();
  if (!client.connection.receive()) {
    // A client that ends its side after its requests ("printf f | nc") still gets its answers.
    client.input_ended = true;
  }
  if (client.connection.received().size() != had) client.last_heard = now();
  answer_requests(client);
}

void SharingServer::answer_requests(Client& client) {
  while (!client.waiting && !client.finishing && !client.dropped) {
    std::string& received = client.connection.received();
    ClientRequestPtr request = client.protocol.take_request(received);
    if (!request && client.input_ended) request = client.protocol.take_last_request(received);
    if (request) client.unfinished_since.reset();
    if (!request) {
      if (received.size() > client.protocol.longest_request()) {
        close_client(client.id);
      } else if (client.input_ended) {
        client.finishing = true;
      }
      break;
    }
    if (request->length() > client.protocol.longest_request()) {
      close_client(client.id);
      break;
    }
    // Answered from what is known, or planned, or left to the line: one look.
    FirstLook look = protocol_for(client).first_look(*request);
    if (!look.answer) {
      queue_for_line(client, std::move(request), std::move(look.planned));
      break;
    }
    send(client, *look.answer);
    if (look.answer->close_client) client.finishing = true;
  }
  // The time of a request still coming runs from its first byte; not while one is in hand,
  // for the wait is the line's.
  if (client.waiting || client.connection.received().empty()) {
    client.unfinished_since.reset();
  } else if (!client.unfinished_since) {
    client.unfinished_since = now();
  }
  update_watch(client);
}

void SharingServer::queue_for_line(Client& client, ClientRequestPtr request,
                                   std::optional<PlannedRequest> plan) {
  const std::uint64_t ticket = next_ticket_++;
  // A request that only sets, from what is known now, may go out inside a poll's pause.
  const bool only_sets = plan.has_value();
  client.waiting = Waiting{std::move(request), std::move(plan), now(), ticket};
  RadioLine::LineWork work = [this, alive = alive_, id = client.id, ticket](RadioExchange& link) {
    if (*alive) carry_out(id, ticket, link);
  };
  if (!only_sets) return line_.queue(std::move(work));
  line_.queue_set(std::move(work), [this, alive = alive_, id = client.id, ticket] {
    return *alive ? planned_sets(id, ticket) : RadioLine::PlannedSets{};
  });
}

SharingServer::Client* SharingServer::waiting_for(std::uint64_t id, std::uint64_t ticket) {
  Client* client = find(id);
  // Gone, or this request already got the time-out answer: its work is dropped.
  if (client == nullptr || client->dropped || !client->waiting ||
      client->waiting->ticket != ticket) {
    return nullptr;
  }
  return client;
}

std::optional<RadioLine::PlannedSets> SharingServer::planned_sets(std::uint64_t id,
                                                                  std::uint64_t ticket) {
  Client* client = waiting_for(id, ticket);
  if (client == nullptr) return RadioLine::PlannedSets{};
  Waiting& waiting = *client->waiting;
  ClientProtocol& protocol = protocol_for(*client);
  if (!waiting.plan || !protocol.plan_holds(*waiting.plan)) {
    waiting.plan = protocol.plan_sets(*waiting.request);
  }
  if (!waiting.plan) return std::nullopt;
  RadioLine::PlannedSets sets;
  // Kept: a plan that does not fit in this pause may still hold at the next.
  sets.lines = waiting.plan->lines;
  // The sets are the client's in the trace from their start until they are out; should they
  // fail between, the plan goes with its cause.
  auto cause = std::make_shared<std::optional<TraceCause>>();
  sets.starting = [this, id, cause, who = client->who] {
    changed();
    cause->emplace(trace(), who);
    if (Client* starting = find(id); starting != nullptr) starting->waiting->started = true;
  };
  sets.sent = [this, id, cause, who = client->who, answer = waiting.plan->answer,
               keyed_before = line_.times_keyed()] {
    cause->reset();
    answered(id, who, answer, keyed_before);
  };
  return sets;
}

void SharingServer::carry_out(std::uint64_t id, std::uint64_t ticket, RadioExchange& link) {
  Client* client = waiting_for(id, ticket);
  if (client == nullptr) return;
  changed();
  client->waiting->started = true;
  // Kept while the exchange serves the others, which may close this client meanwhile.
  const ClientRequestPtr request = client->waiting->request;
  const std::string who = client->who;
  ClientProtocol& protocol = protocol_for(*client);
  const std::uint64_t keyed_before = line_.times_keyed();
  ClientAnswer answer;
  try {
    const TraceCause cause(trace(), who);
    answer = protocol.answer_with_line(*request, link);
  } catch (...) {
    // The line failed under the exchange: the client is told, and the fault goes on to the
    // screen that made the boundary.
    changed();
    if (Client* failed = find(id); failed != nullptr && failed->waiting) {
      failed->waiting.reset();
      send(*failed, protocol.timed_out(*request));
    }
    throw;
  }
  answered(id, who, answer, keyed_before);
}

void SharingServer::answered(std::uint64_t id, const std::string& who, const ClientAnswer& answer,
                             std::uint64_t keyed_before) {
  changed();
  if (line_.times_keyed() != keyed_before) {
    keyed_by_ = id;
    keyed_by_who_ = who;
  }
  if (!line_.transmitting()) keyed_by_ = 0;
  // The exchange's pauses served the others; this client may have gone meanwhile.
  Client* client = find(id);
  if (client == nullptr) {
    if (keyed_by_ == id) put_back_to_receive();
    return;
  }
  client->waiting.reset();
  send(*client, answer);
  if (answer.close_client) {
    client->finishing = true;
    update_watch(*client);
    return;
  }
  // Its next requests, now that this one is answered.
  answer_requests(*client);
}

void SharingServer::send(Client& client, const ClientAnswer& answer) {
  if (client.dropped) return;
  if (!client.connection.send(answer.bytes) ||
      client.connection.output_size() > most_unsent_bytes) {
    close_client(client.id);
  }
}

void SharingServer::time_out_waiting() {
  const auto at = now();
  for (auto& [id, client] : clients_) {
    if (!client->waiting || client->waiting->started) continue;
    if (at - client->waiting->since < line_wait_limit) continue;
    const ClientRequestPtr request = std::move(client->waiting->request);
    client->waiting.reset();
    const ClientAnswer answer = client->protocol.timed_out(*request);
    send(*client, answer);
    // A client that asked to close ("Connection: close") is done, time-out or not.
    if (answer.close_client) {
      client->finishing = true;
      update_watch(*client);
      continue;
    }
    answer_requests(*client);
  }
}

void SharingServer::let_go_unfinished() {
  const auto at = now();
  for (auto& [id, client] : clients_) {
    if (client->unfinished_since && at - *client->unfinished_since >= unfinished_request_limit) {
      close_client(id);
    }
  }
}

bool SharingServer::make_room(std::uint64_t newcomer) {
  Client* chosen = nullptr;
  // An unfinished request goes before an idle client, and the older before the younger.
  const auto goes_before = [](const Client& one, const Client& other) {
    if (one.unfinished_since.has_value() != other.unfinished_since.has_value()) {
      return one.unfinished_since.has_value();
    }
    if (one.unfinished_since) return *one.unfinished_since < *other.unfinished_since;
    return one.last_heard < other.last_heard;
  };
  for (auto& [id, client] : clients_) {
    if (id == newcomer || id == keyed_by_ || client->dropped || client->waiting) continue;
    if (chosen == nullptr || goes_before(*client, *chosen)) chosen = client.get();
  }
  if (chosen == nullptr) return false;
  close_client(chosen->id);
  return true;
}

void SharingServer::watch_keyed_idle() {
  const Client* owner = keyed_by_ != 0 && line_.transmitting() ? find(keyed_by_) : nullptr;
  if (keyed_by_ != 0 && !line_.transmitting()) keyed_by_ = 0;
  if (owner == nullptr) {
    keyed_idle_.cancel();
  } else {
    keyed_idle_.set(owner->last_heard + keyed_idle_limit);
  }
}

void SharingServer::release_idle_transmitter() {
  if (keyed_by_ == 0) return;
  if (!line_.transmitting()) {
    keyed_by_ = 0;
    return;
  }
  const Client* owner = find(keyed_by_);
  if (owner != nullptr && now() - owner->last_heard >= keyed_idle_limit) put_back_to_receive();
}

void SharingServer::put_back_to_receive() {
  keyed_by_ = 0;
  // At the next boundary; work queued before it (another client's "T 1") keeps its turn.
  line_.queue([this, alive = alive_, who = keyed_by_who_](RadioExchange& link) {
    if (!*alive || !line_.transmitting()) return;
    changed();
    const TraceCause cause(trace(), who);
    link.send_line(command::receive);
  });
}

void SharingServer::watch_listeners() {
  if (!started_) return;
  const bool resting = listeners_rest_until_ && now() < *listeners_rest_until_;
  if (resting) {
    listener_rest_.set(*listeners_rest_until_);
  } else {
    listeners_rest_until_.reset();
    listener_rest_.cancel();
  }
  for (std::size_t index = 0; index < listeners_.size(); ++index) {
    Listening& listening = listeners_[index];
    if (listening.watched == !resting) continue;
    if (resting) {
      poll_.forget(listening.listener.fd());
    } else {
      poll_.watch(listening.listener.fd(), listener_tag | index);
    }
    listening.watched = !resting;
  }
}

void SharingServer::update_watch(Client& client) {
  if (client.dropped) return;
  if (client.waiting && !client.waiting->started) {
    client.line_wait.set(client.waiting->since + line_wait_limit);
  } else {
    client.line_wait.cancel();
  }
  if (client.unfinished_since) {
    client.unfinished.set(*client.unfinished_since + unfinished_request_limit);
  } else {
    client.unfinished.cancel();
  }
  // Not read while a request is in hand: what it writes ahead waits in TCP's buffers.
  const bool input = !client.input_ended && !client.waiting && !client.finishing;
  const bool output = client.connection.has_output();
  if (input == client.watched_for_input && output == client.watched_for_output) return;
  poll_.change(client.connection.fd(), client.id, input, output);
  client.watched_for_input = input;
  client.watched_for_output = output;
}

void SharingServer::close_client(std::uint64_t id) {
  Client* client = find(id);
  if (client == nullptr || client->dropped) return;
  client->dropped = true;
  to_close_.push_back(id);
}

void SharingServer::close_marked() {
  if (to_close_.empty()) return;
  for (const std::uint64_t id : to_close_) {
    const auto found = clients_.find(id);
    if (found == clients_.end()) continue;
    poll_.forget(found->second->connection.fd());
    found->second->connection.flush();
    clients_.erase(found);
    // Only the client that keyed the transmitter last puts it back to receive when it goes.
    if (keyed_by_ == id) put_back_to_receive();
  }
  to_close_.clear();
  // A descriptor is free again.
  if (listeners_rest_until_) {
    listeners_rest_until_.reset();
    watch_listeners();
  }
  if (on_clients_changed) on_clients_changed(clients_.size());
}

}  // namespace tq27
