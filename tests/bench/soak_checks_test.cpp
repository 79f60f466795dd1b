// The soak's verdict on a read after a client's own set must see a read that gives a frequency
// from before that set (the fault of a server one answer behind the line), while a frequency
// another client set later is the radio's and in step.

#include "soak_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"

namespace tq27::bench {
namespace {

TEST(SoakLineSets, EveryFrequencySetOnVfoAInOrderAndNothingElse) {
  const std::string received =
      "ID;IF;FA00014000010;FB00007000000;FA;MR0 17;FA00014000020;FA0001400003;FA0001400x030;"
      "FA00007100000;";
  EXPECT_EQ(vfo_a_sets(received), (std::vector<long long>{14000010, 14000020, 7100000}));
}

struct ReadCase {
  const char* name;
  long long set_hz;
  long long read_hz;
  bool in_step;
};

// On the line, in order: another client's 7100000, this client's 14000010, another's 7100010,
// this client's 14000020 and 14000010 again.
const std::vector<long long> line = {7100000, 14000010, 7100010, 14000020, 14000010};

class SoakReadAfterSet : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SoakReadAfterSet, InStepOnlyWithTheSetOrALaterOne) {
  EXPECT_EQ(read_after_set_in_step(line, GetParam().set_hz, GetParam().read_hz),
            GetParam().in_step);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoakReadAfterSet,
    ::testing::Values(ReadCase{"its_own_set", 14000020, 14000020, true},
                      ReadCase{"another_clients_later_set", 14000010, 7100010, true},
                      ReadCase{"its_own_later_set", 14000010, 14000020, true},
                      ReadCase{"a_frequency_from_before_the_set", 14000020, 7100010, false},
                      ReadCase{"a_frequency_set_again_after_it", 14000020, 14000010, true},
                      ReadCase{"another_clients_earlier_set", 14000010, 7100000, false},
                      ReadCase{"never_on_the_line", 14000030, 14000020, false},
                      ReadCase{"never_set_at_all", 14000010, 21000000, false},
                      ReadCase{"unsent_set_read_back", 14000030, 14000030, true}),
    tq27::testing::CaseName());

TEST(SoakDamagedLines, NamesEachLineThatDiffersAndAMissingFileWhole) {
  const std::string radio = "\"MR0 00;\"\r\n\"MR0 01;\"\r\n\"MR0 02;\"\r\n";
  using Lines = std::vector<std::size_t>;
  EXPECT_EQ(damaged_lines(radio, radio), Lines{});
  EXPECT_EQ(damaged_lines("\"MR0 00;\"\n\"MR0 01;\"\n\"MR0 02;\"\n", radio), Lines{});
  EXPECT_EQ(damaged_lines("\"MR0 00;\"\r\n\"\"\r\n\"MR0 02;\"\r\n", radio), Lines{1});
  EXPECT_EQ(damaged_lines("\"MR0 00;\"\r\n", radio), (Lines{1, 2}));
  EXPECT_EQ(damaged_lines("", radio), (Lines{0, 1, 2}));
}

}  // namespace
}  // namespace tq27::bench
