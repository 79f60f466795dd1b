// The deterministic simulation of the sharing, seed after seed: the real program on a
// simulated radio, line, keyboard and clients, every answer held against the radio's log.
// A failing seed prints itself and how to replay it (tq27-simulate --profile P --seed S).

#include <gtest/gtest.h>

#include <string>

#include "seed_run.h"
#include "support/case_names.h"

namespace tq27::simulation {
namespace {

constexpr std::uint64_t seeds_a_shard = 125;

// 125 seeds of one profile, from first_seed.
struct Shard {
  std::string name;
  std::string profile;
  std::uint64_t first_seed;
};

// The profiles the program keeps every rule on: a prompt radio, alone or behind a USB
// adapter, with calm clients or every kind; one that loses answers and garbles one, one with
// a silent spell, one answer past the wait, a radio up to 1 s late; and any of these together
// with every kind of client. (Longer runs by hand: tq27-simulate --profile harsh --seeds 1000.)
std::vector<Shard> shards() {
  std::vector<Shard> all;
  const auto add = [&all](const std::string& profile, int count) {
    for (int i = 0; i < count; ++i) {
      const std::uint64_t first = static_cast<std::uint64_t>(i) * seeds_a_shard + 1;
      all.push_back({profile + " from " + std::to_string(first), profile, first});
    }
  };
  add("calm", 8);
  add("adapter", 2);
  add("lossy", 2);
  add("silent", 2);
  add("prompt", 2);
  add("late-once", 4);
  add("jittery", 2);
  add("harsh", 2);
  return all;
}

class SeedShard : public ::testing::TestWithParam<Shard> {};

TEST_P(SeedShard, KeepsEveryRule) {
  use_scratch_folder();
  const Shard& shard = GetParam();
  std::size_t checked = 0;
  for (std::uint64_t seed = shard.first_seed; seed < shard.first_seed + seeds_a_shard; ++seed) {
    const SeedResult result = run_seed(shard.profile, seed);
    checked += result.answers_checked;
    ASSERT_TRUE(result.failures.empty()) << failure_text(result);
  }
  // The clients were served: thousands of answers held against the radio's log.
  EXPECT_GT(checked, 1000u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeedShard, ::testing::ValuesIn(shards()),
                         tq27::testing::CaseName());

// Seeds kept for what they once showed or what they cover; a seed that fails becomes a row
// here once its fault is mended. A seed names a run of this harness as it draws today: a
// change to what the harness draws, or in what order, gives the seed another run, and its row
// is then found again (tq27-simulate prints each seed's clients and keys).
struct KeptSeed {
  std::string name;
  std::string profile;
  std::uint64_t seed;
};

class KeptSeeds : public ::testing::TestWithParam<KeptSeed> {};

TEST_P(KeptSeeds, KeepEveryRule) {
  use_scratch_folder();
  const SeedResult result = run_seed(GetParam().profile, GetParam().seed);
  EXPECT_TRUE(result.failures.empty()) << failure_text(result);
  EXPECT_GT(result.answers_checked, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptSeeds,
    ::testing::Values(
        // A read-out in a silent spell: its empty channels are the radio's silence.
        KeptSeed{"ReadOutInASilentSpell", "silent", 203},
        // The status display, a read-out saved, then the load, with three flrig readers at it.
        KeptSeed{"ReadOutSavedThenLoaded", "calm", 33},
        // A channel asked three times, its answer lost twice and garbled once: the read-out
        // keeps its last try as taken.
        KeptSeed{"ChannelLostTwiceThenGarbled", "lossy", 2866},
        // A radio later than the wait: a read after a set once took the answer asked before
        // the set, which came inside the read's own exchange.
        KeptSeed{"ReadAfterASetOnALateRadio", "jittery", 2},
        KeptSeed{"ReadAfterASetOnALateRadioWithEveryClient", "harsh", 3},
        KeptSeed{"ReadAfterASetOnALateLossyRadio", "harsh", 4},
        // A set in the pause of a late question: its answer tells of the radio before the set.
        KeptSeed{"SetInTheLateQuestionsPause", "jittery", 257},
        // One memory answer 1.3-1.5 s late: the read-out once saved "" for the channel.
        KeptSeed{"ReadOutWithOneAnswerLate", "late-once", 75},
        KeptSeed{"ReadOutWithOneAnswerLateOnceMore", "late-once", 761},
        // A late radio's read-out with clients' reads between its channels' tries.
        KeptSeed{"ReadOutOfALateRadioWithReadsBetween", "jittery", 21},
        // A channel's answer lost twice, with the keyer's "RX;" between the tries.
        KeptSeed{"ChannelLostWithASetBetweenTries", "lossy", 75},
        KeptSeed{"ChannelLostTwiceInARow", "lossy", 99}),
    tq27::testing::CaseName());

// The same seed gives the same run, to the last request and the radio's last command.
TEST(SimulationReplay, SameSeedSameRun) {
  use_scratch_folder();
  for (const char* profile : {"harsh", "jittery"}) {
    const SeedResult first = run_seed(profile, 4242);
    const SeedResult again = run_seed(profile, 4242);
    EXPECT_EQ(first.summary, again.summary) << profile;
    EXPECT_EQ(first.requests, again.requests) << profile;
    EXPECT_EQ(first.line_commands, again.line_commands) << profile;
    EXPECT_EQ(first.failures, again.failures) << profile;
  }
}

}  // namespace
}  // namespace tq27::simulation
