#pragma once
// The programs beside tq27, simulated: each a connection of one protocol (rigctld text lines or
// flrig XML-RPC over HTTP) with a role, acting at times drawn from the seed and noting every
// request and answer in the history.
//  - pipeliner: writes a burst of sets and reads at once, then waits for all the answers;
//  - setter: a set, its answer, a read, its answer, in a closed loop;
//  - keyer: keys the transmitter, holds it, puts it back (T 1 / rig.set_ptt);
//  - reader: reads the frequency, the PTT and VFO B, and opens as Hamlib's NET client does
//    (V VFOB, f, V VFOA);
//  - leaver: writes a request, or half of one, and closes before its answer; then comes back.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "history.h"
#include "support/peer.h"
#include "sim_world.h"

namespace tq27::simulation {

enum class Role { pipeliner, setter, keyer, reader, leaver };
const char* role_name(Role role);

// Frequencies for sets, each one used once in a run, so a set is found on the line by it.
class FrequencySource {
 public:
  long long next() { return 14'000'000 + 10 * count_++; }

 private:
  long long count_ = 0;
};

// Where the clients connect: the listeners' Unix-domain addresses.
struct ServerAddresses {
  std::string rigctld;
  std::string flrig;
};

// What every client of a run shares.
struct ClientsShared {
  ServerAddresses addresses;
  History history;
  FrequencySource frequencies;
  std::uint64_t connections = 0;
  int longest_burst = 25;     // a pipeliner's
  bool hamlib_opens = true;   // a rigctld reader opens as Hamlib's NET client does
};

class SimClient : public Actor {
 public:
  SimClient(Protocol protocol, Role role, TimePoint start, TimePoint stop, std::uint64_t seed,
            ClientsShared& shared);
  ~SimClient() override;
  SimClient(const SimClient&) = delete;
  SimClient& operator=(const SimClient&) = delete;

  std::optional<TimePoint> next_due() const override;
  void act(TimePoint now) override;
  void hear(TimePoint now) override;
  // The run is over: takes the last answers and closes.
  void finish(TimePoint now);

 private:
  struct Step {
    Meaning meaning;
    std::string text;  // the request's bytes
    long long value = 0;
  };
  bool connect(TimePoint now);
  void close_connection(bool left);
  void write_steps(const std::vector<Step>& steps, TimePoint now);
  std::vector<Step> plan(TimePoint now);
  Step set_frequency();
  Step read_frequency();
  Step key(bool on);
  Step read_ptt();
  Step to_vfo(bool b);
  Step read_vfo_b();
  // Takes one whole answer off the received bytes; nullopt while none is whole.
  std::optional<std::string> take_answer();
  void note_answer(Request& request, const std::string& answer, TimePoint now);
  Duration gap(int low_ms, int high_ms);

  Protocol protocol_;
  Role role_;
  TimePoint due_;
  TimePoint stop_;
  std::mt19937_64 random_;
  ClientsShared& shared_;
  History& history_;
  std::optional<testing::Peer> peer_;
  std::uint64_t id_ = 0;
  std::string received_;
  std::deque<std::size_t> outstanding_;  // history indexes, oldest first
  bool keyed_ = false;
  bool leaving_ = false;  // a leaver's request is out: it closes at due_
};

// A Unix-domain listening socket at an abstract address of this process, non-blocking;
// throws std::runtime_error when the system refuses it.
int listen_at(const std::string& address);

}  // namespace tq27::simulation
